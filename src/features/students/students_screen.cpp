#include "features/students/students_screen.h"

#include "app/app_container.h"
#include "data/remote/api_client.h"
#include "data/remote/pdf_service.h"
#include "features/account/account_creation_dialog.h"
#include "ui/forms/blocking_progress.h"
#include "ui/forms/confirm_dialog.h"
#include "features/students/student_form_dialog.h"
#include "features/students/students_controller.h"
#include "features/students/students_providers.h"
#include "features/students/students_table_model.h"
#include "ui/icons/icons.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/avatar_with_fallback.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snack_bar.h"

#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace dersova {

namespace {

// Paints a cell's text with its muted second line, and the status chip.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == StudentsTableModel::Name || index.column() == StudentsTableModel::Actions)
            return;
        const AppTheme &t = AppTheme::current();
        p->save();
        const QRect r = option.rect.adjusted(12, 0, -8, 0);
        QFont font = option.font;
        font.setPixelSize(14);
        if (index.column() == StudentsTableModel::Status) {
            const QColor c = index.data(StudentsTableModel::StatusColorRole).value<QColor>();
            font.setWeight(QFont::DemiBold);
            font.setPixelSize(12);
            p->setFont(font);
            const QString text = index.data().toString();
            const int w = QFontMetrics(font).horizontalAdvance(text) + 20;
            const QRect chip(r.left(), r.center().y() - 12, w, 24);
            QColor fill = c;
            fill.setAlphaF(0.12);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(chip, 12, 12);
            p->setPen(c);
            p->drawText(chip, Qt::AlignCenter, text);
            p->restore();
            return;
        }
        const QString second = index.data(StudentsTableModel::SecondLineRole).toString();
        p->setFont(font);
        p->setPen(t.textColor);
        if (second.isEmpty()) {
            p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        } else {
            p->drawText(r.adjusted(0, 0, 0, -r.height() / 2), Qt::AlignBottom | Qt::AlignLeft, index.data().toString());
            font.setPixelSize(12);
            p->setFont(font);
            p->setPen(t.mutedTextColor);
            p->drawText(r.adjusted(0, r.height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft, second);
        }
        p->restore();
    }
};

QToolButton *iconButton(const QString &icon, const QColor &color, const QString &tip, const QString &name)
{
    auto *b = new QToolButton;
    b->setIcon(Icons::icon(icon, color, 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

StudentsScreen::StudentsScreen(AppContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_controller(studentsController(container)),
      m_model(new StudentsTableModel(this))
{
    setObjectName(QStringLiteral("studentsScreen"));
    setProperty("page", true);
    const AppTheme &theme = AppTheme::current();

    // Toolbar.
    auto *toolbar = new QFrame;
    toolbar->setObjectName(QStringLiteral("studentsToolbar"));
    makeCard(toolbar);
    auto *bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(16, 12, 16, 12);
    bar->setSpacing(12);
    m_search = new FormField;
    m_search->setObjectName(QStringLiteral("studentSearch"));
    m_search->setPlaceholder(QStringLiteral("Ad, soyad, telefon və ya email..."));
    m_search->setLeadingIcon(QStringLiteral("search"));
    m_search->setFixedWidth(320);
    QAction *clear = m_search->addTrailingAction(QStringLiteral("close"), QString());
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setVisible(false);
    m_status = new FormComboField(QStringLiteral("Status"));
    m_status->setObjectName(QStringLiteral("statusFilter"));
    m_status->setFixedWidth(200);
    m_status->addItem(QStringLiteral("Hamısı"));
    for (StudentStatus s : allStudentStatuses())
        m_status->addItem(studentStatusLabel(s), QVariant::fromValue(int(s)));
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalPill"));
    m_total->setStyleSheet(QStringLiteral("QLabel#totalPill { background: %1; border-radius: 14px; padding: 4px 12px;"
                                          " font-weight: 600; }")
                               .arg(theme.surfaceVariantColor.name()));
    auto *refresh = iconButton(QStringLiteral("refresh"), theme.mutedTextColor, QStringLiteral("Yenidən yüklə"),
                               QStringLiteral("refreshButton"));
    auto *add = new QPushButton(Icons::icon(QStringLiteral("person_add"), fixedColor(FixedColors::onAccent), 18),
                                QStringLiteral("Yeni tələbə"));
    add->setObjectName(QStringLiteral("addStudentButton"));
    setButtonVariant(add, ButtonVariant::filled);
    bar->addWidget(m_search);
    bar->addWidget(m_status);
    bar->addWidget(m_total);
    bar->addStretch();
    bar->addWidget(refresh);
    bar->addWidget(add);

    // Body: loading, error, empty, table.
    m_body = new QStackedWidget;
    m_loadingView = new QWidget;
    (new QVBoxLayout(m_loadingView))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);

    m_errorView = new QWidget;
    m_errorView->setObjectName(QStringLiteral("errorView"));
    auto *ev = new QVBoxLayout(m_errorView);
    ev->setSpacing(14);
    ev->addStretch();
    auto *errorIcon = new QLabel;
    errorIcon->setPixmap(Icons::pixmap(QStringLiteral("error"), theme.error(), 48));
    ev->addWidget(errorIcon, 0, Qt::AlignCenter);
    m_errorMessage = new QLabel;
    m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
    m_errorMessage->setAlignment(Qt::AlignCenter);
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setMinimumWidth(420);
    ev->addWidget(m_errorMessage, 0, Qt::AlignCenter);
    auto *retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), theme.textColor, 18), QStringLiteral("Yenidən cəhd et"));
    retry->setObjectName(QStringLiteral("retryButton"));
    setButtonVariant(retry, ButtonVariant::outlined);
    ev->addWidget(retry, 0, Qt::AlignCenter);
    ev->addStretch();

    m_emptyView = new QWidget;
    m_emptyView->setObjectName(QStringLiteral("emptyView"));
    auto *mv = new QVBoxLayout(m_emptyView);
    mv->addStretch();
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(Icons::pixmap(QStringLiteral("school"), theme.tertiaryTextColor, 56));
    mv->addWidget(emptyIcon, 0, Qt::AlignCenter);
    auto *emptyTitle = new QLabel(QStringLiteral("Hələ heç bir tələbə əlavə edilməyib"));
    setTextStyle(emptyTitle, TextRole::titleMedium);
    mv->addWidget(emptyTitle, 0, Qt::AlignCenter);
    auto *emptyHint = new QLabel(QStringLiteral("Yuxarıdakı \"Yeni tələbə\" düyməsini bas"));
    setTextTone(emptyHint, TextTone::muted);
    mv->addWidget(emptyHint, 0, Qt::AlignCenter);
    mv->addStretch();

    auto *tableCard = new QFrame;
    tableCard->setObjectName(QStringLiteral("studentsTableCard"));
    makeCard(tableCard);
    auto *tc = new QVBoxLayout(tableCard);
    tc->setContentsMargins(4, 4, 4, 4);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("studentsTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new CellDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(60);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Name and school share whatever width is left, so the row actions stay in view at the
    // default window size; below that the table scrolls sideways.
    auto *header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(110);
    header->setSectionResizeMode(StudentsTableModel::Name, QHeaderView::Stretch);
    header->setSectionResizeMode(StudentsTableModel::School, QHeaderView::Stretch);
    header->setSectionResizeMode(StudentsTableModel::Actions, QHeaderView::Fixed);
    m_table->setColumnWidth(StudentsTableModel::Phone, 140);
    m_table->setColumnWidth(StudentsTableModel::Parent, 170);
    m_table->setColumnWidth(StudentsTableModel::Status, 120);
    m_table->setColumnWidth(StudentsTableModel::Actions, 176);
    m_table->setTextElideMode(Qt::ElideRight);
    tc->addWidget(m_table);

    m_body->addWidget(m_loadingView);
    m_body->addWidget(m_errorView);
    m_body->addWidget(m_emptyView);
    m_body->addWidget(tableCard);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(toolbar);
    layout->addWidget(m_body, 1);

    // Behaviour.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { m_controller->search(m_search->text()); });
    connect(m_search, &FormField::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.isEmpty());
        m_searchTimer.start();
    });
    connect(clear, &QAction::triggered, this, [this] { m_search->setText(QString()); });
    connect(m_status, &FormComboField::currentIndexChanged, this, [this] {
        const QVariant data = m_status->currentData();
        m_controller->filterByStatus(data.isValid() ? std::optional<StudentStatus>(StudentStatus(data.toInt()))
                                                    : std::nullopt);
    });
    connect(refresh, &QToolButton::clicked, this, [this] { m_controller->refresh(); });
    connect(retry, &QPushButton::clicked, this, [this] { m_controller->refresh(); });
    connect(add, &QPushButton::clicked, this, [this] { addStudent(); });
    connect(m_controller, &StudentsController::stateChanged, this, &StudentsScreen::render);
    render();
}

void StudentsScreen::render()
{
    const StudentsState &state = m_controller->state();
    m_total->setVisible(std::holds_alternative<StudentsLoaded>(state));
    if (std::holds_alternative<StudentsLoading>(state)) {
        m_body->setCurrentWidget(m_loadingView);
    } else if (auto *error = std::get_if<StudentsError>(&state)) {
        m_errorMessage->setText(error->failure->message());
        m_body->setCurrentWidget(m_errorView);
    } else if (auto *loaded = std::get_if<StudentsLoaded>(&state)) {
        m_total->setText(QStringLiteral("Cəmi: %1").arg(loaded->total));
        if (loaded->items.isEmpty()) {
            m_model->setStudents({});
            m_body->setCurrentWidget(m_emptyView);
        } else {
            if (m_model->students() != loaded->items) {
                m_model->setStudents(loaded->items);
                fillRowWidgets();
            }
            m_body->setCurrentWidget(m_body->widget(3));
        }
    }
}

void StudentsScreen::fillRowWidgets()
{
    const AppTheme &theme = AppTheme::current();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const Student s = m_model->studentAt(row);

        auto *name = new QWidget;
        auto *nl = new QHBoxLayout(name);
        nl->setContentsMargins(12, 0, 8, 0);
        nl->setSpacing(10);
        nl->addWidget(new AvatarWithFallback(s.fullName(), s.photoPath, m_container.baseUrl(), 16));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *full = new QLabel(s.fullName());
        full->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addStretch();
        texts->addWidget(full);
        if (s.fatherName && !s.fatherName->isEmpty()) {
            auto *father = new QLabel(*s.fatherName);
            setTextStyle(father, TextRole::bodySmall);
            texts->addWidget(father);
        }
        texts->addStretch();
        nl->addLayout(texts, 1);
        m_table->setIndexWidget(m_model->index(row, StudentsTableModel::Name), name);

        auto *actions = new QWidget;
        actions->setObjectName(QStringLiteral("rowActions"));
        auto *al = new QHBoxLayout(actions);
        al->setContentsMargins(4, 0, 4, 0);
        al->setSpacing(2);
        QToolButton *account;
        if (s.userId) {
            account = iconButton(QStringLiteral("verified_user"), fixedColor(FixedColors::success),
                                 QStringLiteral("Login hesabı var"), QStringLiteral("accountButton"));
            account->setEnabled(false);
        } else {
            account = iconButton(QStringLiteral("key"), fixedColor(FixedColors::warning),
                                 QStringLiteral("Login hesabı yarat"), QStringLiteral("accountButton"));
            connect(account, &QToolButton::clicked, this, [this, s] { createAccount(s); });
        }
        auto *pdf = iconButton(QStringLiteral("picture_as_pdf"), theme.mutedTextColor, QStringLiteral("PDF hesabat"),
                               QStringLiteral("pdfButton"));
        auto *edit = iconButton(QStringLiteral("edit"), theme.mutedTextColor, QStringLiteral("Redaktə"),
                                QStringLiteral("editButton"));
        auto *del = iconButton(QStringLiteral("delete"), theme.error(), QStringLiteral("Sil"), QStringLiteral("deleteButton"));
        connect(pdf, &QToolButton::clicked, this, [this, s] { downloadReport(s); });
        connect(edit, &QToolButton::clicked, this, [this, s] { editStudent(s); });
        connect(del, &QToolButton::clicked, this, [this, s] { deleteStudent(s); });
        for (auto *b : {account, pdf, edit, del})
            al->addWidget(b);
        al->addStretch();
        m_table->setIndexWidget(m_model->index(row, StudentsTableModel::Actions), actions);
    }
}

QCoro::Task<void> StudentsScreen::addStudent()
{
    QPointer<StudentsScreen> self(this);
    const StudentFormResult result = co_await StudentFormDialog::show(this, m_container, std::nullopt);
    if (self && result == StudentFormResult::saved)
        SnackBar::success(this, QStringLiteral("Tələbə əlavə edildi"), 4000);
}

QCoro::Task<void> StudentsScreen::editStudent(Student student)
{
    QPointer<StudentsScreen> self(this);
    const StudentFormResult result = co_await StudentFormDialog::show(this, m_container, student);
    if (!self)
        co_return;
    if (result == StudentFormResult::saved)
        SnackBar::success(this, QStringLiteral("Tələbə yeniləndi"), 4000);
    else if (result == StudentFormResult::accountCreated)
        SnackBar::success(this, QStringLiteral("Login hesabı yaradıldı"), 4000);
}

QCoro::Task<void> StudentsScreen::deleteStudent(Student student)
{
    QPointer<StudentsScreen> self(this);
    const QString title = QStringLiteral("Tələbəni sil");
    const QString text = student.fullName() + QStringLiteral(" silinsin? Bu əməliyyat geri alına bilməz.");
    const QString no = QStringLiteral("Xeyr");
    const bool confirmed = co_await confirmDestructive(this, title, text, no);
    if (!self || !confirmed)
        co_return;
    const Outcome<void> deleted = co_await m_controller->remove(student.uuid);
    if (self && deleted.ok())
        SnackBar::success(this, student.fullName() + QStringLiteral(" silindi"));
}

QCoro::Task<void> StudentsScreen::createAccount(Student student)
{
    QPointer<StudentsScreen> self(this);
    AccountCreationDialog::showDialog(this, m_container.apiClient(), student.email.value_or(QString()),
                                student.phone.value_or(QString()), student.fullName(), AccountTarget::student,
                                student.uuid, [self](bool created) {
                                    if (self && created)
                                        self->m_controller->refresh();
                                });
    co_return;
}

QCoro::Task<void> StudentsScreen::downloadReport(Student student)
{
    QPointer<StudentsScreen> self(this);
    auto progress = std::make_unique<ScopedBlockingProgress>(this);
    QString file;
    QString error;
    try {
        file = co_await m_container.pdfService()->studentReport(student.uuid);
    } catch (const TransportError &e) {
        error = e.message();
    } catch (const Failure &f) {
        error = f.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    progress.reset();  // ends the dialog (its close() is refused by design)
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        SnackBar::error(this, QStringLiteral("PDF endirilə bilmədi: ") + error);
        co_return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace dersova
