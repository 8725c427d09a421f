/*
 * Shows a student's year in one group as a heading, a debt line and a set of painted month boxes.
 * Data comes in through setStatus(), which stores the status, rewrites both labels and passes the
 * months to BalanceMonths, the child widget that measures and paints them. The debt is worked out
 * in whole qəpik, so its wording and its tone rest on the same integer. The panel starts hidden,
 * and setStatus() shows it only when there are months.
 */
#include "features/payments/student_balance_panel.h"

#include "core/format/formatters.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/stylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dersova {

namespace {

// The debt in whole qəpik, so that a sum of many payments that meets the expected one is no debt.
qint64 debtInQepik(const StudentGroupYearStatus &s) { return qRound64(s.totalExpected * 100) - qRound64(s.totalPaid * 100); }

} // namespace

// The month boxes, painted; they wrap onto more rows when the panel is narrow.
class BalanceMonths : public QWidget {
public:
    explicit BalanceMonths(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("balanceMonths"));
        // The height is fixed but depends on the width: the layout asks heightForWidth() again
        // whenever the width changes, which gives wrapped rows their space.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Colours and font are read from the theme while painting, so a repaint is all a theme
        // change needs.
        connect(AppTheme::notifier(), &ThemeNotifier::changed, this, qOverload<>(&QWidget::update));
    }
    void setMonths(QList<StudentPaymentMonth> months)
    {
        m_months = std::move(months);
        // Another number of months can mean another number of rows, so the layout has to ask for
        // the height again; update() covers the case where the size stays the same.
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int n = int(m_months.size());
        // Without this the last line would give 0 * 28 - 6, a negative height.
        if (n == 0)
            return 0;
        // A row of n boxes has only n - 1 gaps, hence the gap added to the width: 198 gives (198 +
        // 6) / 34 = 6 boxes. At least one is kept per row, which also avoids a division by zero
        // below.
        const int perRow = qMax(1, (width + StudentBalancePanel::kBoxGap) / (StudentBalancePanel::kBoxSize + StudentBalancePanel::kBoxGap));
        // Rounds up: 12 months at 6 per row make (12 + 5) / 6 = 2 rows, 62 pixels high.
        const int rows = (n + perRow - 1) / perRow;
        return rows * StudentBalancePanel::kBoxSize + (rows - 1) * StudentBalancePanel::kBoxGap;
    }
    QSize sizeHint() const override
    {
        // Prefers everything on one row, 402 pixels for 12 months; with no months the width is
        // still that of one box.
        const int n = qMax(1, int(m_months.size()));
        const int w = n * StudentBalancePanel::kBoxSize + (n - 1) * StudentBalancePanel::kBoxGap;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {StudentBalancePanel::kBoxSize, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = AppTheme::current().font(TextRole::labelSmall);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        const int step = StudentBalancePanel::kBoxSize + StudentBalancePanel::kBoxGap;
        // Must stay the same sum as in heightForWidth(), or rows would be painted below the
        // widget's edge.
        const int perRow = qMax(1, (width() + StudentBalancePanel::kBoxGap) / step);
        for (int i = 0; i < m_months.size(); ++i) {
            const StudentPaymentMonth &m = m_months.at(i);
            // Month index 7 at 6 per row lands in column 1, row 1, at 34.5, 34.5. The half pixel
            // and the side shortened by one keep the 1-pixel border sharp and inside the 28-pixel
            // box.
            const QRectF box((i % perRow) * step + 0.5, (i / perRow) * step + 0.5, StudentBalancePanel::kBoxSize - 1,
                             StudentBalancePanel::kBoxSize - 1);
            const QColor c = StudentBalancePanel::statusColor(m.status);
            QColor border = c;
            border.setAlphaF(0.4);
            QColor fill = c;
            // Without an invoice the fill is fully transparent, leaving just the border and the
            // number.
            fill.setAlphaF(m.hasInvoice ? 0.15 : 0.0);
            p.setPen(QPen(border, 1));
            p.setBrush(fill);
            p.drawRoundedRect(box, 6, 6);
            p.setPen(c);
            p.drawText(box, Qt::AlignCenter, QString::number(m.month));
        }
    }

private:
    QList<StudentPaymentMonth> m_months;
};

StudentBalancePanel::StudentBalancePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("balancePanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("balanceHeading"));
    setTextStyle(m_heading, TextRole::labelMedium);
    m_debt = new QLabel;
    m_debt->setObjectName(QStringLiteral("balanceDebt"));
    setTextStyle(m_debt, TextRole::labelMedium);
    m_debt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(m_heading, 1);
    top->addWidget(m_debt);
    m_months = new BalanceMonths(this);
    layout->addLayout(top);
    layout->addWidget(m_months);
    // Nothing to show until the first setStatus().
    hide();
}

void StudentBalancePanel::setStatus(const StudentGroupYearStatus &status, int year)
{
    m_status = status;
    m_heading->setText(QStringLiteral("%1 - cu il ödənişləri").arg(year));
    m_debt->setText(debtText(status));
    // Rounding each sum first absorbs floating point noise: 0.1 + 0.2 paid against 0.3 expected is
    // 30 - 30 = 0, so no debt.
    const qint64 debt = debtInQepik(status);
    setTextTone(m_debt, debt > 0 ? TextTone::danger : debt == 0 ? TextTone::success : TextTone::warning);
    m_months->setMonths(status.months);
    setVisible(!status.months.isEmpty());
}

QString StudentBalancePanel::debtText(const StudentGroupYearStatus &status)
{
    const qint64 debt = debtInQepik(status);
    if (debt > 0)
        return QStringLiteral("Borc: ") + formatAmountAzn(debt / 100.0);
    if (debt == 0)
        return QStringLiteral("Borc yoxdur");
    // The debt is negative here and is negated for display: -2050 qəpik becomes 20.5.
    return QStringLiteral("Artıq: ") + formatAmountAzn(-debt / 100.0);
}

QColor StudentBalancePanel::statusColor(const QString &status)
{
    // The comparison is exact, case included; "Paid" would get the neutral colour.
    if (status == QLatin1String("paid"))
        return fixedColor(FixedColors::success);
    if (status == QLatin1String("partial"))
        return fixedColor(FixedColors::warning);
    if (status == QLatin1String("overdue"))
        return fixedColor(FixedColors::danger);
    return AppTheme::current().tertiaryTextColor;
}

QString StudentBalancePanel::debtShown() const { return m_debt->text(); }

} // namespace dersova
