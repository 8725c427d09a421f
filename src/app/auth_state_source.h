#pragma once
// What the router follows: the current sign-in state and a notification on every change.
#include "domain/entities/auth_state.h"

#include <QObject>

namespace dersova {

class AuthStateSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AuthStateSource() override = default;

    virtual AuthState authState() const = 0;

signals:
    // Emitted on every change of the state, with no filtering.
    void authStateChanged();
};

} // namespace dersova
