// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/quill_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <corvan/platform/help.h>
#include <corvan/platform/launch.h>
#include <corvan/platform/ui.h>
#include <corvan/shared/messages.h>

#include "app/attach_dialog.h"
#include "app/name_dialog.h"

namespace corvan::composer {

namespace {

// Shows the message form and joins it to the Composer behind it. Button handlers read the widgets
// and call m_composer, which answers through the ComposerHost overrides of this same window. The
// constructor starts the composer, builds the form and only then fills it from openDialog, because
// the widget pointers are null until buildForm has run. A timer and a bus endpoint bring in ended
// programs and outside messages, and closeEvent lets the composer refuse a close.
struct TypeButton {
  int id;
  int type;
  const char* text;
};
// In the order the Send button tests them.
constexpr TypeButton kTypeButtons[] = {
    {110, kTypeAscii, "(0) ASCII"},          {118, kTypeExe, "(6) EXE File"},
    {119, kTypeCom, "(7) COM File"},         {121, kTypeVerboseKeps, "(9) Verbose Keps"},
    {122, kTypeNasaKeps, "(8) NASA Keps"},   {111, kTypeBinary, "(12) Binary File"},
    {123, kTypeGif, "(14) GIF File"},        {124, kTypePcx, "(15) PCX File"},
    {125, kTypeJpg, "(16) JPG File"},
};
// As the dialog shows them.
constexpr int kTypeOrder[] = {kTypeAscii, kTypeExe, kTypeCom, kTypeNasaKeps, kTypeVerboseKeps,
                              kTypeBinary, kTypeGif, kTypePcx, kTypeJpg};

// Milliseconds between two looks for ended programs, so an end is noticed about a fifth of a
// second late at worst while the event loop is free.
constexpr int kPollMs = 200;

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QuillWindow::QuillWindow(platform::Profile ini, std::string_view commandLine)
    : QWidget(nullptr), m_composer(std::move(ini), *this) {
  setWindowTitle(QString::fromLatin1(kQuillTitle));
  m_composer.start(commandLine);
  buildForm();

  const DialogStart d = m_composer.openDialog();
  for (const std::string& name : d.satellites) m_satellite->addItem(q(name));
  // Adding the first item to an empty combo box makes it current, so the choice is set after the
  // loop. An index of -1 selects nothing, and send then leaves the satellite of its form unset.
  m_satellite->setCurrentIndex(d.selected);
  m_copy->setEnabled(d.copyEnabled);
  m_copy->setChecked(d.copyChecked);
  m_expiry->setText(q(d.expiry));
  checkFileType(kTypeAscii);
  m_to->setText(q(d.to));
  m_title->setText(q(d.title));

  m_poll = new QTimer(this);
  connect(m_poll, &QTimer::timeout, this, &QuillWindow::pollPrograms);
  m_poll->start(kPollMs);

  m_endpoint = std::make_unique<platform::BusEndpoint>(
      kQuillClass, kQuillTitle, [this](const platform::BusMessage& m) -> std::int32_t {
        // Closing at once would run closeEvent, and with it the composer's question, before this
        // handler has returned. The zero timer puts it off until the event loop runs again.
        if (m.msg == platform::WM_CLOSE) QTimer::singleShot(0, this, [this] { close(); });
        if (m.msg == kTaskEnded) m_composer.taskEnded();
        return 0;
      });
  move(10, 19);
}

QuillWindow::~QuillWindow() = default;

void QuillWindow::buildForm() {
  m_to = new QLineEdit;
  m_title = new QLineEdit;
  m_keywords = new QLineEdit;
  m_to->setMaxLength(30);
  m_title->setMaxLength(50);
  m_keywords->setMaxLength(50);
  m_satellite = new QComboBox;
  m_copy = new QCheckBox(QStringLiteral("Copy original file"));
  m_compress = new QCheckBox(QStringLiteral("Compress upload file"));
  m_expiry = new QLineEdit;
  m_expiry->setMaxLength(2);
  m_expiry->setFixedWidth(m_expiry->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
  m_expiryBar = new QScrollBar(Qt::Vertical);
  // The bar serves as a pair of arrows: its value is not read anywhere, and scrolled goes by the
  // action alone.
  m_expiryBar->setRange(0, 2);
  m_expiryBar->setValue(1);
  m_expiryBar->setFixedHeight(m_expiry->sizeHint().height());
  m_send = new QPushButton(QStringLiteral("Send"));
  m_edit = new QPushButton(QStringLiteral("Edit"));
  m_attach = new QPushButton(QStringLiteral("Attach"));
  m_cancel = new QPushButton(QStringLiteral("Cancel"));
  m_help = new QPushButton(QStringLiteral("Help"));
  m_send->setEnabled(false);  // until there is something to send

  platform::setControlId(m_to, 105);
  platform::setControlId(m_title, 106);
  platform::setControlId(m_keywords, 107);
  platform::setControlId(m_satellite, 108);
  platform::setControlId(m_copy, 109);
  platform::setControlId(m_compress, 115);
  platform::setControlId(m_expiry, 114);
  platform::setControlId(m_expiryBar, 117);
  platform::setControlId(m_send, 222);
  platform::setControlId(m_edit, 200);
  platform::setControlId(m_attach, 221);
  platform::setControlId(m_cancel, 2);
  platform::setControlId(m_help, 998);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("To")), 0, 0);
  fields->addWidget(m_to, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("Satellite")), 0, 2);
  fields->addWidget(m_satellite, 0, 3);
  fields->addWidget(new QLabel(QStringLiteral("Title")), 1, 0);
  fields->addWidget(m_title, 1, 1, 1, 3);
  fields->addWidget(new QLabel(QStringLiteral("Keywords")), 2, 0);
  fields->addWidget(m_keywords, 2, 1, 1, 3);

  auto* types = new QGroupBox(QStringLiteral("File Type"));
  auto* typeGrid = new QGridLayout(types);
  int i = 0;
  // The outer loop gives the order on screen and the inner one finds the button for it, since
  // kTypeButtons is sorted for checkedFileType instead.
  for (int type : kTypeOrder) {
    for (const TypeButton& b : kTypeButtons) {
      if (b.type != type) continue;
      auto* radio = new QRadioButton(QString::fromLatin1(b.text));
      platform::setControlId(radio, b.id);
      m_types[b.type] = radio;
      // Fills three rows and then starts the next column: Verbose Keps comes fifth, so i is 4 and
      // it lands in row 1, column 1.
      typeGrid->addWidget(radio, i % 3, i / 3);
      ++i;
    }
  }

  auto* expiry = new QHBoxLayout;
  expiry->addWidget(new QLabel(QStringLiteral("Expiry (days)")));
  expiry->addWidget(m_expiry);
  expiry->addWidget(m_expiryBar);
  expiry->addStretch();
  auto* options = new QVBoxLayout;
  options->addWidget(m_copy);
  options->addWidget(m_compress);
  options->addLayout(expiry);
  options->addStretch();

  auto* middle = new QHBoxLayout;
  middle->addWidget(types, 1);
  middle->addLayout(options);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {m_send, m_edit, m_attach, m_cancel, m_help}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(middle);
  layout->addLayout(buttons);

  connect(m_send, &QPushButton::clicked, this, &QuillWindow::send);
  connect(m_edit, &QPushButton::clicked, this, &QuillWindow::edit);
  connect(m_attach, &QPushButton::clicked, this, &QuillWindow::attach);
  // Cancel goes through closeEvent like the other ways out, so the composer can still refuse it.
  connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
  connect(m_help, &QPushButton::clicked, this, [this] { platform::showHelp(101, QStringLiteral("quill.html"), this); });
  connect(m_expiryBar, &QScrollBar::actionTriggered, this, &QuillWindow::scrolled);
}

// Each step hands over the text in the field, because the user may have typed over the last
// number. Other actions, such as a page step or a drag, call neither expiryUp nor expiryDown but
// still rewrite the field from the composer's number.
void QuillWindow::scrolled(int action) {
  const std::string shown = m_expiry->text().toStdString();
  // The up arrow counts up, as the bar's SB_LINEUP did.
  if (action == QAbstractSlider::SliderSingleStepSub)
    m_composer.expiryUp(shown);
  else if (action == QAbstractSlider::SliderSingleStepAdd)
    m_composer.expiryDown(shown);
  m_expiry->setText(QString::number(m_composer.msgExpire()));
  // Keep the thumb in the middle so both arrows always work.
  QTimer::singleShot(0, m_expiryBar, [bar = m_expiryBar] { bar->setValue(1); });
}

// Qt refuses to uncheck the checked button of an exclusive group, so exclusiveness is off while
// each state is set. A type without a button leaves them all clear, and checkedFileType then
// answers ASCII.
void QuillWindow::checkFileType(int type) {
  for (auto& [t, radio] : m_types) {
    radio->setAutoExclusive(false);
    radio->setChecked(t == type);
    radio->setAutoExclusive(true);
  }
}

int QuillWindow::checkedFileType() const {
  for (const TypeButton& b : kTypeButtons) {
    auto it = m_types.find(b.type);
    if (it != m_types.end() && it->second->isChecked()) return b.type;
  }
  return kTypeAscii;
}

void QuillWindow::edit() { m_composer.EditMessage(m_to->text().toStdString(), m_copy->isChecked()); }

void QuillWindow::send() {
  SendForm f;
  if (m_satellite->currentIndex() >= 0) f.satellite = m_satellite->currentText().toStdString();
  f.to = m_to->text().toStdString();
  f.title = m_title->text().toStdString();
  f.keywords = m_keywords->text().toStdString();
  f.fileType = checkedFileType();
  f.compress = m_compress->isChecked();
  // Typing in the field does not notify the composer, so the text itself goes along instead of
  // msgExpire().
  f.expiryText = m_expiry->text().toStdString();
  m_composer.SendMsg(f);
}

void QuillWindow::attach() {
  AttachDialog dialog(m_composer.attachments(), m_attachDir, this);
  // The result is not needed: the dialog turns reject into accept, and it has already changed the
  // composer's slots in place by the time attachDone looks at them.
  dialog.exec();
  const AttachProposal p = m_composer.attachDone();
  if (p.enableSend) {
    m_send->setEnabled(true);
    m_send->setDefault(true);
  }
  checkFileType(p.fileType);
}

void QuillWindow::pollPrograms() {
  // The timer calls this from the event loop, so the host methods the composer may call in return
  // run in the window's own thread.
  platform::pollEndedPrograms([this](int pid, int) { m_composer.programEnded(pid); });
}

int QuillWindow::messageBox(std::string_view caption, std::string_view text, unsigned style) {
  // One number carries both the button set and the icon; the masks split it into the two arguments
  // the platform call takes.
  return platform::messageBox(caption, text, style & platform::MB_TYPEMASK, style & platform::MB_ICONMASK, this);
}

void QuillWindow::setButtonsEnabled(bool enabled) {
  for (QPushButton* b : {m_send, m_edit, m_attach, m_cancel, m_help}) b->setEnabled(enabled);
}

void QuillWindow::setCompressChecked(bool checked) { m_compress->setChecked(checked); }

// showNormal undoes a minimise but does not bring forward a window that is merely covered, hence
// the other two calls.
void QuillWindow::restoreWindow() {
  showNormal();
  raise();
  activateWindow();
}

// False stands for no engine window of that title as well as for a failed post. True says that the
// message was posted, not that the engine has acted on it.
bool QuillWindow::notifyEngine(const std::string& engineTitle) {
  auto engine = platform::findWindow("TAVO:MAIN", std::string_view(engineTitle));
  if (!engine) return false;
  platform::BusMessage m;
  m.msg = shared::messages::kUploadQueued;
  return platform::postMessage(*engine, m);
}

// The composer calls this from its own code, and closeEvent calls back into confirmClose and
// closed. The zero timer lets the composer's method return before that happens.
void QuillWindow::closeComposer() {
  QTimer::singleShot(0, this, [this] { close(); });
}

std::optional<std::string> QuillWindow::askOperatorName(const std::string& callsign) {
  // The namespace is needed because this member hides the free function of the same name.
  return composer::askOperatorName(callsign, this);
}

void QuillWindow::closeEvent(QCloseEvent* event) {
  // Nothing has been torn down at this point, so a refusal leaves the window, the timer and the
  // composer working as before.
  if (!m_composer.confirmClose()) {
    event->ignore();
    return;
  }
  m_composer.closed();
  // Stopped once the composer is closed, so that no later tick reports an ended program to it.
  m_poll->stop();
  event->accept();
}

}  // namespace corvan::composer
