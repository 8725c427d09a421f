/*
 * Keeps the part of a record table that does not depend on the record type: headings, width rules,
 * alignments and the mapping from a cell's parts to Qt roles. The template subclass calls
 * setColumns from its constructor, and its data() gathers a cell's parts and lets cellData pick
 * the one the role asks for. The actions column has no entry in the lists: its index equals the
 * number of headings, so lookups by column must allow for an index past the end.
 */
#include "ui/lists/record_table_model.h"

namespace dersova {

// Emits no model signals, so a view already attached would not notice new columns.
void RecordTableModelBase::setColumns(QStringList headers, QList<ColumnWidth> widths, int actionCount,
                                      QList<Qt::Alignment> alignments)
{
    m_headers = std::move(headers);
    m_widths = std::move(widths);
    m_actionCount = actionCount;
    m_alignments = std::move(alignments);
}

int RecordTableModelBase::columnCount(const QModelIndex &parent) const
{
    // Three headings with row actions give 4 columns, without them 3.
    return parent.isValid() ? 0 : int(m_headers.size()) + (m_actionCount > 0 ? 1 : 0);
}

QVariant RecordTableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section < m_headers.size() ? m_headers.at(section) : QString();
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment h = section < m_alignments.size() ? m_alignments.at(section) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags RecordTableModelBase::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

ColumnWidth RecordTableModelBase::columnWidth(int column) const
{
    if (column >= 0 && column < m_widths.size())
        return m_widths.at(column);
    return ColumnWidth::fit();  // the actions column: the delegate asks for room for every action
}

QVariant RecordTableModelBase::cellData(int role, const CellParts &c)
{
    switch (role) {
    case Qt::DisplayRole:
        return c.chip ? c.chip->text : c.text;
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        // A chip replaces both text and trailing: "12" with " / 15" reads "12 / 15", but with a
        // chip only its text remains.
        const QString first = c.chip ? c.chip->text : c.text + c.trailing;
        return c.second.isEmpty() ? first : first + QLatin1Char('\n') + c.second;
    }
    case SecondLineRole:
        return c.second;
    case ChipTextRole:
        return c.chip ? c.chip->text : QString();
    case ChipColorRole:
        return c.chip ? QVariant(c.chip->color) : QVariant();
    case EmphasisRole:
        return c.emphasised;
    case TrailingRole:
        return c.chip ? QString() : c.trailing;
    case MutedRole:
        return c.muted;
    case Qt::ForegroundRole:
        return c.tone ? QVariant(*c.tone) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    case Qt::DecorationRole:
        return c.decoration.isNull() ? QVariant() : QVariant(c.decoration);
    default:
        return {};
    }
}

} // namespace dersova
