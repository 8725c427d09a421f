#include "ui/lists/record_table_model.h"

namespace dersova {

void RecordTableModelBase::setColumns(QStringList headers, QList<ColumnWidth> widths, int actionCount)
{
    m_headers = std::move(headers);
    m_widths = std::move(widths);
    m_actionCount = actionCount;
}

int RecordTableModelBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size()) + (m_actionCount > 0 ? 1 : 0);
}

QVariant RecordTableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section < m_headers.size() ? m_headers.at(section) : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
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

QVariant RecordTableModelBase::cellData(int role, const QString &text, const QString &second,
                                        const std::optional<TableChip> &chip, const QPixmap &decoration, bool emphasised,
                                        const QString &trailing)
{
    switch (role) {
    case Qt::DisplayRole:
        return chip ? chip->text : text;
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        const QString first = chip ? chip->text : text + trailing;
        return second.isEmpty() ? first : first + QLatin1Char('\n') + second;
    }
    case SecondLineRole:
        return second;
    case ChipTextRole:
        return chip ? chip->text : QString();
    case ChipColorRole:
        return chip ? QVariant(chip->color) : QVariant();
    case EmphasisRole:
        return emphasised;
    case TrailingRole:
        return chip ? QString() : trailing;
    case Qt::DecorationRole:
        return decoration.isNull() ? QVariant() : QVariant(decoration);
    default:
        return {};
    }
}

} // namespace dersova
