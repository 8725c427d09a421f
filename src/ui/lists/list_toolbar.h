#pragma once
// The toolbar card over a list: an optional leading icon, a search box that reports its text
// 400 ms after the last keystroke (Enter reports at once), filter drop-downs, the total pill, a
// refresh button, further action buttons and the add button. Parts not asked for stay hidden.
//
// The row never overlaps itself: the search box and the filters shrink to their minimum widths;
// when the row is still too narrow the filters and the total pill go to a second row under the
// first (the pill to a third when it does not fit beside the filters), so the buttons keep their
// texts; only when the buttons alone do not fit do they show just their icons (their texts become
// the tooltips).
// Object names: "listToolbar", "toolbarIcon", "searchField", "clearSearch", the filter's id,
// "totalPill", "refreshButton", each action button's own, "addButton".
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>

#include "ui/theme/stylesheet.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace dersova {

class FormComboField;
class FormField;
class PickerField;

struct FilterItem {
    QString text;
    QVariant data;  // an invalid QVariant for "all" (no filter)
};

class ListToolbar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 400;
    static constexpr int kSearchMaxWidth = 320;
    static constexpr int kSearchMinWidth = 140;

    explicit ListToolbar(QWidget *parent = nullptr);

    // A leading icon (e.g. "book" on the subjects screen); empty hides it.
    void setLeadingIcon(const QString &iconName);

    // Shows the search box with this hint.
    void setSearchPlaceholder(const QString &placeholder);
    QString searchText() const;
    // Puts text in the box without reporting it (restoring a kept query).
    void setSearchText(const QString &text);
    FormField *searchField() const { return m_search; }

    // A drop-down filter: the label, the items (the first is selected, without a report) and its
    // widest size. Choosing an item reports filterChanged(id, item data) at once.
    FormComboField *addFilter(const QString &id, const QString &label, const QList<FilterItem> &items, int maxWidth = 200);
    // A drop-down that chooses what the list is (e.g. the billing month) rather than narrowing
    // it: it does not count in isFiltering() and clearFilters() leaves it alone.
    FormComboField *addScopeFilter(const QString &id, const QString &label, const QList<FilterItem> &items, int maxWidth = 200);
    // Any other widget in the filter slot (after the drop-downs); the caller connects it. A
    // PickerField counts as a filter while it has a choice.
    void addFilterWidget(QWidget *widget);

    // Whether the list is narrowed: a search was reported, a drop-down filter is past its first
    // item, or a picker filter has a choice.
    bool isFiltering() const;
    // Removes them all, as the user would: the search is emptied and reported at once, each
    // drop-down goes back to its first item and each picker to "none" (each reports its change).
    void clearFilters();

    // The total pill: `format` with %1 for the number (default "Cəmi: %1"); none hides the pill.
    void setTotalFormat(const QString &format);
    void setTotal(std::optional<int> total);
    std::optional<int> total() const { return m_total; }
    // The pill with a text of its own (e.g. "12 qəbz • 840 AZN"); none hides it.
    void setTotalText(const std::optional<QString> &text);
    // The pill's colour: the surface's (main) or a tone's tint (e.g. success: green).
    void setTotalTone(TextTone tone);
    QString totalText() const;

    // The refresh button (shown by default) and its tooltip (default "Yenidən yüklə").
    void setRefreshToolTip(const QString &toolTip);
    void setRefreshVisible(bool visible);

    // The filled add button with its icon; an empty text hides it. setAddVisible(false) hides it
    // for users whose role may not add.
    void setAddAction(const QString &text, const QString &iconName = QStringLiteral("add"));
    void setAddVisible(bool visible);
    QPushButton *addButton() const { return m_add; }
    // Another button between the refresh button and the add button (e.g. an outlined "Faktura
    // yarat"); the caller connects clicked(). It shows only its icon when the row is narrow.
    QPushButton *addActionButton(const QString &objectName, const QString &text, const QString &iconName,
                                 ButtonVariant variant = ButtonVariant::outlined);
    // A tooltip of an action button that stays whatever room the row has (e.g. why it is disabled);
    // while the button shows only its icon, its text comes first. Empty: none.
    void setActionHint(QPushButton *button, const QString &hint);
    // True while the add button shows only its icon for lack of room.
    bool isAddCompact() const { return m_addCompact; }
    // True while the filters and the pill stand on rows of their own below the buttons.
    bool isWrapped() const { return m_rows > 1; }

signals:
    // The search text, once typing has stopped for kSearchDelayMs (or at once on Enter). A text
    // equal to the last one reported is not reported again.
    void searchChanged(const QString &text);
    void filterChanged(const QString &id, const QVariant &data);
    void refreshRequested();
    void addRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void reportSearch();
    void restyle();
    void updateAddCompact();
    void setRows(int rows);
    FormComboField *makeFilter(const QString &id, const QString &label, const QList<FilterItem> &items, int maxWidth);

    struct ActionButton {
        QPushButton *button;
        QString text;
        QString icon;
        ButtonVariant variant;
        QString hint = {};
    };
    QString actionToolTip(const ActionButton &action) const;
    QList<ActionButton> m_actions;
    QHBoxLayout *m_row;
    QHBoxLayout *m_second;  // the filters (and the pill) while wrapped
    QHBoxLayout *m_third;   // the pill when it does not fit beside the filters
    QHBoxLayout *m_filters;
    QList<QPointer<FormComboField>> m_filterCombos;
    QList<QPointer<PickerField>> m_filterPickers;
    QLabel *m_icon;
    QString m_iconName;
    FormField *m_search;
    QAction *m_clear;
    QTimer m_searchTimer;
    QString m_reportedSearch;
    QLabel *m_totalPill;
    QString m_totalFormat = QStringLiteral("Cəmi: %1");
    std::optional<int> m_total;
    QToolButton *m_refresh;
    QPushButton *m_add;
    QString m_addText;
    QString m_addIcon;
    bool m_addWanted = false;
    bool m_addAllowed = true;
    bool m_addCompact = false;
    int m_rows = 1;
};

} // namespace dersova
