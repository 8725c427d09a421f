/*
 * Builds a static page in one pass: a fixed-width card with a vertical layout takes the title,
 * form fields, check box, note box and two button rows in the order they are added. The looks come
 * from the stylesheet helpers, which are given a role, tone or variant for a widget, so no colour
 * or font is set here. No signal is connected, so pressing a button starts nothing. The widgets
 * and layouts below the page end up in its object tree, and deleting the page frees them.
 */
#pragma once
// A page that shows the shared look: a card of form fields (one in the error state), the
// button variants and a snack bar. Used for screenshots.
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/snack_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dersova::test {

// The page is returned without a parent, so the caller owns it and must delete it or give it a
// parent. A QApplication has to exist before the call, as for any QWidget.
inline QWidget *makeLookGallery()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("lookGallery"));
    // A style sheet can match this dynamic property with an attribute selector. Qt does not
    // restyle a polished widget when such a property changes, so it is set before the page is
    // shown.
    page->setProperty("page", true);
    page->setAttribute(Qt::WA_StyledBackground, true);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(48, 40, 48, 40);

    auto *card = new QFrame(page);
    makeCard(card);
    // With side margins of 28 the controls get at most 520 - 2 * 28 = 464 pixels, whatever the
    // width of the page.
    card->setFixedWidth(520);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(14);

    auto *title = new QLabel(QStringLiteral("Yeni tələbə"), card);
    setTextStyle(title, TextRole::headlineSmall);
    col->addWidget(title);
    auto *sub = new QLabel(QStringLiteral("Tələbənin məlumatlarını daxil edin"), card);
    setTextStyle(sub, TextRole::bodySmall);
    col->addWidget(sub);

    auto *name = new FormField(QStringLiteral("Ad *"), card);
    name->setText(QStringLiteral("Aysel"));
    name->setLeadingIcon(QStringLiteral("person"));
    col->addWidget(name);

    auto *phone = new FormField(QStringLiteral("Telefon"), card);
    phone->setLeadingIcon(QStringLiteral("phone"));
    // The error is set directly, with no validator involved. The text follows it, so the
    // screenshot depends on setText leaving the error in place.
    phone->setError(QStringLiteral("Telefon nömrəsi düzgün deyil"));
    phone->setText(QStringLiteral("+99450"));
    col->addWidget(phone);

    auto *email = new FormField(QStringLiteral("Email"), card);
    email->setLeadingIcon(QStringLiteral("email"));
    col->addWidget(email);

    auto *password = new FormField(QStringLiteral("Şifrə"), card);
    password->setLeadingIcon(QStringLiteral("lock"));
    password->setPasswordMode(true);
    password->setText(QStringLiteral("gizli-şifrə"));
    password->setHelperText(QStringLiteral("Minimum 6 simvol"));
    col->addWidget(password);

    auto *group = new FormComboField(QStringLiteral("Qrup"), card);
    group->addItem(QStringLiteral("Riyaziyyat A1"), 1);
    group->addItem(QStringLiteral("Fizika B2"), 2);
    group->setCurrentIndex(0);
    col->addWidget(group);

    auto *check = new QCheckBox(QStringLiteral("Aktiv"), card);
    check->setChecked(true);
    col->addWidget(check);

    auto *note = new QFrame(card);
    makeBox(note, BoxTone::danger);
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->addWidget(new QLabel(QStringLiteral("Şəbəkə xətası"), note));
    col->addWidget(note);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto *textBtn = new QPushButton(QStringLiteral("Ləğv et"), card);
    setButtonVariant(textBtn, ButtonVariant::text);
    auto *outlined = new QPushButton(QStringLiteral("Önizlə"), card);
    setButtonVariant(outlined, ButtonVariant::outlined);
    auto *danger = new QPushButton(QStringLiteral("Sil"), card);
    setButtonVariant(danger, ButtonVariant::danger);
    auto *filled = new QPushButton(QStringLiteral("Yadda saxla"), card);
    setButtonVariant(filled, ButtonVariant::filled);
    buttons->addWidget(textBtn);
    // The stretch takes the spare width, which keeps the text button at the left edge and pushes
    // the other three to the right.
    buttons->addStretch(1);
    buttons->addWidget(danger);
    buttons->addWidget(outlined);
    buttons->addWidget(filled);
    col->addLayout(buttons);

    auto *row2 = new QHBoxLayout();
    auto *tonal = new QPushButton(QStringLiteral("Şəkil seç"), card);
    setButtonVariant(tonal, ButtonVariant::tonal);
    auto *disabled = new QPushButton(QStringLiteral("Saxlanılır..."), card);
    setButtonVariant(disabled, ButtonVariant::filled);
    disabled->setEnabled(false);
    row2->addWidget(tonal);
    row2->addWidget(new ProgressRing(20, card));
    row2->addStretch(1);
    row2->addWidget(disabled);
    col->addLayout(row2);

    // The alignment lets the card keep its own height instead of filling its cell; the stretch
    // below it absorbs the rest of the page.
    outer->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    return page;
}

} // namespace dersova::test
