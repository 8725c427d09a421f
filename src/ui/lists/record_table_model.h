#pragma once
// A table of records declared by column declarations, for RecordTableView and its painting delegate.
//
//   RecordTableModel<Room> model({
//       {.header = "Ad", .text = [](const Room &r) { return r.name; },
//        .secondLine = [](const Room &r) { return r.description.value_or(QString()); },
//        .emphasised = true},
//       {.header = "Status", .chip = [](const Room &r) { return TableChip{...}; },
//        .width = ColumnWidth::fixed(120)},
//   }, {
//       {.id = "editButton", .icon = "edit", .toolTip = "Redaktə"},
//       {.id = "deleteButton", .icon = "delete", .toolTip = "Sil", .tone = ActionTone::danger},
//   });
//   model.setRecords(rooms);
//
// When the model has row actions, they take one more column at the right end (empty heading).
// Roles beyond the standard ones: SecondLineRole, ChipTextRole, ChipColorRole, EmphasisRole,
// MutedRole. Qt::ToolTipRole holds the whole value of a cell (both lines); Qt::TextAlignmentRole
// the column's alignment (numbers at the right, heading included); Qt::ForegroundRole a cell's own
// text colour (its `tone`).
//
// A row can be muted (setRowMuted, e.g. a cancelled payment): its texts are drawn in the tertiary
// colour and struck through, its chips faded.
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>

namespace dersova {

// How a column takes its width.
struct ColumnWidth {
    enum class Kind { stretch, fixed, fit };
    Kind kind = Kind::stretch;
    int pixels = 110;  // fixed: the width; stretch: the narrowest it gets before the table scrolls

    static ColumnWidth stretch(int minimum = 110) { return {Kind::stretch, minimum}; }
    static ColumnWidth fixed(int pixels) { return {Kind::fixed, pixels}; }
    // As wide as the widest value (and the heading).
    static ColumnWidth fit() { return {Kind::fit, 0}; }
};

// A coloured label in a cell: the text in `color` on a 12 % tint of it. Colours come from the
// palette (AppTheme, FixedColors).
struct TableChip {
    QString text = {};
    QColor color = {};
};

// The colour of a row action's icon.
enum class ActionTone { normal, brand, success, warning, danger };

// How one action looks for one record.
struct RowActionLook {
    QString icon = {};  // a name under :/icons
    QString toolTip = {};
    ActionTone tone = ActionTone::normal;
    bool enabled = true;
};

// A row action as the delegate paints it.
struct RowActionState {
    QString id;
    RowActionLook look;
};

template<typename T>
struct RecordColumn {
    QString header = {};
    std::function<QString(const T &)> text = {};
    // A second, smaller and muted line under the text (empty: one line).
    std::function<QString(const T &)> secondLine = {};
    // A chip in place of the text (none: the text).
    std::function<std::optional<TableChip>(const T &)> chip = {};
    // Muted text on the same line right after the text (e.g. the " / 15" of "12 / 15"); it
    // keeps its room, and the text before it is the part cut when the cell is narrow.
    std::function<QString(const T &)> trailing = {};
    // A picture before the text (e.g. an avatar), drawn at its own size.
    std::function<QPixmap(const T &)> decoration = {};
    // The first line's own colour (none: the text colour). Colours come from the palette.
    std::function<std::optional<QColor>(const T &)> tone = {};
    ColumnWidth width = ColumnWidth::stretch();
    bool emphasised = false;  // the first line in semi-bold
    // Qt::AlignLeft or Qt::AlignRight (numbers), for the cells and the heading.
    Qt::Alignment alignment = Qt::AlignLeft;
};

template<typename T>
struct RowAction {
    QString id = {};  // reported with actionTriggered; also how tests find it
    QString icon = {};
    QString toolTip = {};
    ActionTone tone = ActionTone::normal;
    // Whether the action can be used for a record (none: always).
    std::function<bool(const T &)> enabled = {};
    // A look per record that replaces icon, tooltip, tone and enabled (e.g. a key icon for a
    // student without an account, a disabled green tick for one with an account).
    std::function<RowActionLook(const T &)> look = {};
};

// A plain text column and a plain action (the other members set afterwards). Filled field by
// field: g++ 12 fails on designated initializers of these members.
template<typename T>
RecordColumn<T> makeColumn(const QString &header, std::function<QString(const T &)> text, ColumnWidth width)
{
    RecordColumn<T> c;
    c.header = header;
    c.text = std::move(text);
    c.width = width;
    return c;
}

template<typename T>
RowAction<T> makeAction(const QString &id, const QString &icon, const QString &toolTip,
                        ActionTone tone = ActionTone::normal)
{
    RowAction<T> a;
    a.id = id;
    a.icon = icon;
    a.toolTip = toolTip;
    a.tone = tone;
    return a;
}

// The sign-in account action of a person's row (a record with an optional `userId`): a key to
// create the account, or a disabled green tick once there is one.
template<typename T>
RowAction<T> signInAccountAction(const QString &id)
{
    RowAction<T> a = makeAction<T>(id, {}, {});
    a.look = [](const T &record) {
        return record.userId ? RowActionLook{QStringLiteral("verified_user"), QStringLiteral("Login hesabı var"), ActionTone::success, false}
                             : RowActionLook{QStringLiteral("key"), QStringLiteral("Login hesabı yarat"), ActionTone::warning, true};
    };
    return a;
}

// The part that needs no record type: the columns, the headings and the actions column.
class RecordTableModelBase : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        SecondLineRole = Qt::UserRole + 64,
        ChipTextRole,
        ChipColorRole,
        EmphasisRole,
        TrailingRole,
        MutedRole,
    };

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The actions column (the last one), or -1 when the model has no row actions.
    int actionsColumn() const { return m_actionCount > 0 ? m_headers.size() : -1; }
    int actionCount() const { return m_actionCount; }
    // The row's actions, as they look for its record.
    virtual QList<RowActionState> actionsAt(int row) const = 0;
    // The width rule of a column (the actions column: fixed, room for every action).
    ColumnWidth columnWidth(int column) const;

protected:
    explicit RecordTableModelBase(QObject *parent) : QAbstractTableModel(parent) {}
    void setColumns(QStringList headers, QList<ColumnWidth> widths, int actionCount,
                    QList<Qt::Alignment> alignments = {});
    // The parts of one cell.
    struct CellParts {
        QString text;
        QString second;
        std::optional<TableChip> chip;
        QPixmap decoration;
        bool emphasised = false;
        QString trailing;
        std::optional<QColor> tone;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool muted = false;
    };
    // A cell's data from its parts (shared by every record type).
    static QVariant cellData(int role, const CellParts &parts);

private:
    QStringList m_headers;
    QList<ColumnWidth> m_widths;
    QList<Qt::Alignment> m_alignments;
    int m_actionCount = 0;
};

template<typename T>
class RecordTableModel : public RecordTableModelBase {
public:
    using Column = RecordColumn<T>;
    using Action = RowAction<T>;

    explicit RecordTableModel(QList<Column> columns, QList<Action> actions = {}, QObject *parent = nullptr)
        : RecordTableModelBase(parent), m_columns(std::move(columns)), m_actions(std::move(actions))
    {
        QStringList headers;
        QList<ColumnWidth> widths;
        QList<Qt::Alignment> alignments;
        for (const Column &c : m_columns) {
            headers << c.header;
            widths << c.width;
            alignments << c.alignment;
        }
        setColumns(headers, widths, int(m_actions.size()), alignments);
    }

    // Rows for which `muted` answers true are drawn muted and struck through (none: no row is).
    void setRowMuted(std::function<bool(const T &)> muted)
    {
        m_muted = std::move(muted);
        if (!m_records.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    bool isRowMuted(int row) const { return m_muted && row >= 0 && row < m_records.size() && m_muted(m_records.at(row)); }

    // Replaces the rows. The same records again (when T compares) change nothing, so the
    // current cell and the scroll position survive a reload that found nothing new.
    void setRecords(QList<T> records)
    {
        if constexpr (std::equality_comparable<T>) {
            if (records == m_records)
                return;
        }
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }
    const QList<T> &records() const { return m_records; }
    const T &recordAt(int row) const { return m_records.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= m_records.size() || index.column() >= m_columns.size())
            return {};
        const T &r = m_records.at(index.row());
        const Column &c = m_columns.at(index.column());
        CellParts parts;
        parts.text = c.text ? c.text(r) : QString();
        parts.second = c.secondLine ? c.secondLine(r) : QString();
        parts.chip = c.chip ? c.chip(r) : std::nullopt;
        parts.decoration = c.decoration ? c.decoration(r) : QPixmap();
        parts.emphasised = c.emphasised;
        parts.trailing = c.trailing ? c.trailing(r) : QString();
        parts.tone = c.tone ? c.tone(r) : std::nullopt;
        parts.alignment = c.alignment;
        parts.muted = m_muted && m_muted(r);
        return cellData(role, parts);
    }

    QList<RowActionState> actionsAt(int row) const override
    {
        QList<RowActionState> out;
        if (row < 0 || row >= m_records.size())
            return out;
        const T &r = m_records.at(row);
        for (const Action &a : m_actions) {
            RowActionLook look = a.look ? a.look(r) : RowActionLook{a.icon, a.toolTip, a.tone, true};
            if (a.enabled)
                look.enabled = a.enabled(r);
            out.append({a.id, look});
        }
        return out;
    }

private:
    QList<Column> m_columns;
    QList<Action> m_actions;
    QList<T> m_records;
    std::function<bool(const T &)> m_muted;
};

} // namespace dersova
