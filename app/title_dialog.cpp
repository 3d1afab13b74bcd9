#include "app/title_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The return symbol reads as a line break and is next to never part of a
// title; one that a title does hold comes back from the box as a break.
const QChar line_mark(0x23CE);

}  // namespace

QString title_for_box(const QString& title) { return QString(title).replace(u'\n', line_mark); }

QString title_from_box(const QString& shown) { return QString(shown).replace(line_mark, u'\n'); }

title_dialog::title_dialog(const QString& title, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("title_dialog"));
  setWindowTitle(QStringLiteral("Title"));
  auto* caption = new QLabel(QStringLiteral("&Lines of the title:"), this);
  lines_ = new QPlainTextEdit(this);
  lines_->setObjectName(QStringLiteral("title_lines_edit"));
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines_->setTabChangesFocus(true);
  lines_->setPlainText(title);
  lines_->moveCursor(QTextCursor::End);
  caption->setBuddy(lines_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok_button"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel_button"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Enter belongs to the box; Ctrl+Enter is the dialog's OK.
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(lines_, 1);
  layout->addWidget(buttons);
  resize(360, 200);
}

QString title_dialog::title() const { return lines_->toPlainText(); }
