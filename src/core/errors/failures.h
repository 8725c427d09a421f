/*
 * Carries an error as a concrete C++ type plus a message. Subclasses override className() and
 * clone(), so a failure caught as const Failure & still reports its own name and can be copied
 * without being sliced to the base.
 */
#pragma once
// The one error family that repositories raise and screens show.
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

namespace dersova {

class Failure : public std::exception {
public:
    explicit Failure(QString message) : m_message(std::move(message)) {}
    ~Failure() override = default;

    const QString &message() const { return m_message; }
    virtual QString className() const { return QStringLiteral("Failure"); }
    // "<ClassName>: <message>"
    QString toString() const { return className() + QStringLiteral(": ") + m_message; }
    // The pointer stays valid until the next what() call on this object or the object's end.
    const char *what() const noexcept override;
    // A copy that keeps the concrete class (for state holders that keep a failure).
    virtual std::shared_ptr<const Failure> clone() const { return std::make_shared<Failure>(*this); }

private:
    QString m_message;
    // Owns the bytes what() returns; mutable because what() is const yet refills it.
    mutable QByteArray m_what;
};

// #Name turns the class name into text, so an AuthFailure with message "x" gives toString()
// "AuthFailure: x". Inside the macro each line but the last must end in a backslash.
#define DERSOVA_FAILURE(Name)                                                   \
    class Name : public Failure {                                               \
    public:                                                                     \
        using Failure::Failure;                                                 \
        QString className() const override { return QStringLiteral(#Name); }   \
        std::shared_ptr<const Failure> clone() const override                   \
        {                                                                       \
            return std::make_shared<Name>(*this);                               \
        }                                                                       \
    };

DERSOVA_FAILURE(AuthFailure)
DERSOVA_FAILURE(ForbiddenFailure)
DERSOVA_FAILURE(NotFoundFailure)
DERSOVA_FAILURE(NetworkFailure)
DERSOVA_FAILURE(ServerFailure)
DERSOVA_FAILURE(UnknownFailure)
#undef DERSOVA_FAILURE

using FieldErrors = QMap<QString, QStringList>;

// Written out by hand because the macro's classes only inherit the base constructor and have no
// fields of their own.
class ValidationFailure : public Failure {
public:
    ValidationFailure(QString message, FieldErrors errors = {})
        : Failure(std::move(message)), m_errors(std::move(errors)) {}
    QString className() const override { return QStringLiteral("ValidationFailure"); }
    // Copies m_errors along with the message.
    std::shared_ptr<const Failure> clone() const override { return std::make_shared<ValidationFailure>(*this); }
    const FieldErrors &errors() const { return m_errors; }

private:
    FieldErrors m_errors;
};

} // namespace dersova
