#pragma once
// The small parts a record card is made of (the cards of a CardGrid):
//
//   auto *title = new ElidedLabel(subject.name);              // one line, "…" and a tooltip
//   auto *text = new ElidedLabel(*subject.description, 2);    // at most two lines
//   auto *icon = new CardIcon("book", [] { return AppTheme::current().brandColor; });
//   auto [edit, remove] = editDeleteButtons([=] { openForm(subject); }, [=] { removeSubject(subject); });
//
// Colours follow the theme in place (the palette notifier), so a theme change rebuilds nothing.
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

namespace dersova {

// Text cut to its width: at most `maxLines` lines (words wrap), the last one ending in "…" when
// the text does not fit; the whole text is then the tooltip. Font and colour come from the
// stylesheet (setTextStyle / setTextTone work on it).
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int maxLines() const { return m_maxLines; }
    // The lines shown at the current width.
    QStringList shownLines() const { return m_lines; }
    // True when the text is cut at the current width.
    bool isElided() const { return m_elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesFor(int width, bool *elided) const;
    void relayout();

    QString m_text;
    int m_maxLines;
    QStringList m_lines;
    bool m_elided = false;
};

// An icon on a rounded square tinted with its colour (the colour at 12 %). `color` is asked again
// on every theme change.
class CardIcon : public QWidget {
    Q_OBJECT
public:
    CardIcon(const QString &iconName, std::function<QColor()> color, int size = 40, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }
    QColor color() const { return m_color(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    std::function<QColor()> m_color;
    int m_size;
};

enum class CardAction { normal, danger };

// A compact text button with an icon for a card's own actions ("Redaktə", a red "Sil"): reachable
// by Tab, its icon re-tinted on a theme change.
QToolButton *cardActionButton(const QString &text, const QString &iconName, CardAction kind = CardAction::normal);

// A card's "Redaktə" and red "Sil" ("editButton", "deleteButton"), each calling its action.
struct EditDeleteButtons {
    QToolButton *edit;
    QToolButton *remove;
};
EditDeleteButtons editDeleteButtons(std::function<void()> onEdit, std::function<void()> onDelete);

} // namespace dersova
