#include "platform/help_viewer.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/application.h"

namespace platform {

namespace {

// A help file is a few pages of HTML; anything far larger is not one.
constexpr qint64 max_help_file_size = 4 * 1024 * 1024;

// The document in `file`, or a null string when it is not a readable HTML
// text: valid in the character set that its byte-order mark or <meta> names
// (UTF-8 when it names none, or one that Qt does not know), without NUL
// characters, and with an <html> element.
QString read_help_document(const QString& file) {
  const QFileInfo info(file);
  if (!info.isFile() || info.size() > max_help_file_size) return {};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.read(max_help_file_size + 1);
  if (bytes.size() > max_help_file_size) return {};
  QStringDecoder decode = QStringDecoder::decoderForHtml(bytes);
  if (!decode.isValid()) decode = QStringDecoder(QStringDecoder::Utf8);
  QString text = decode(bytes);
  if (decode.hasError() || text.contains(QChar(0)) || !text.contains(QLatin1String("<html"), Qt::CaseInsensitive))
    return {};
  return text;
}

class help_window : public QWidget {
  Q_OBJECT
 public:
  explicit help_window(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(application_title() + QStringLiteral(" Help"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(560, 480);
  }

  void show_document(const QString& html, const QString& dir) {
    // Pictures and pages the document names are looked for beside it.
    browser_->setSearchPaths({dir});
    browser_->setHtml(html);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
  }

 private:
  QTextBrowser* browser_;
};

help_window* viewer_of(QWidget* owner) {
  if (owner) {
    if (auto* w = owner->findChild<help_window*>(QString(), Qt::FindDirectChildrenOnly)) return w;
    return new help_window(owner);
  }
  // Without an owner the program keeps one viewer of its own.
  static QPointer<help_window> unowned;
  if (!unowned) {
    unowned = new help_window(nullptr);
    unowned->setAttribute(Qt::WA_QuitOnClose, false);
  }
  return unowned;
}

}  // namespace

bool show_help_contents(const QString& file, QWidget* owner) {
  const QString html = read_help_document(file);
  if (html.isNull()) return false;
  viewer_of(owner)->show_document(html, QFileInfo(file).absolutePath());
  return true;
}

}  // namespace platform

#include "help_viewer.moc"
