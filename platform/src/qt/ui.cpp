// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/platform/ui.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvan::platform {

namespace {

// Answers message boxes through a replaceable host, and ties numeric control and command ids to Qt
// widgets and actions. messageBox packs its arguments into a request and passes it to the host
// that messageBoxHost picks: an installed one first, else a Qt box if there is a screen, else a
// host that prints to stderr and gives the default answer. The request itself works out the
// choices, the default and the escape answer, so the hosts share one set of rules. Control ids are
// kept in object names, command ids in a dynamic property.
constexpr char kCommandProperty[] = "corvanCommandId";

// Held without ownership: an installed host must stay alive until it is replaced. Null means
// messageBoxHost chooses by itself.
MessageBoxHost* g_host = nullptr;

bool haveScreen() {
  if (const char* v = std::getenv("CORVAN_HEADLESS_DIALOGS"); v && std::strcmp(v, "1") == 0) return false;
  // Widgets need a QApplication; the cast gives null for a plain QCoreApplication and also before
  // any application exists.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

std::vector<int> MessageBoxRequest::choices() const {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int MessageBoxRequest::defaultChoice() const {
  auto c = choices();
  // The default-button flags step by 0x100, so the shift turns them into an index: MB_DEFBUTTON2
  // on a yes/no box gives 1, hence IDNO. An index beyond the last button falls back to the first.
  std::size_t index = (style & MB_DEFMASK) >> 8;
  return index < c.size() ? c[index] : c.front();
}

// The answer for a box closed without pressing a button: cancel where offered, else the only
// button, else No for yes/no.
int MessageBoxRequest::escapeChoice() const {
  auto c = choices();
  for (int id : c) {
    if (id == IDCANCEL) return id;
  }
  if (c.size() == 1) return c.front();
  if (c == std::vector<int>{IDYES, IDNO}) return IDNO;
  return IDABORT;  // abort/retry/ignore has no cancel: closing aborts
}

int HeadlessMessageBoxHost::show(const MessageBoxRequest& r) {
  std::fprintf(stderr, "%s: %s\n", r.caption.c_str(), r.text.c_str());
  return r.defaultChoice();
}

int QtMessageBoxHost::show(const MessageBoxRequest& r) {
  QMessageBox box(r.parent);
  box.setWindowTitle(QString::fromStdString(r.caption));
  box.setText(QString::fromStdString(r.text));
  switch (r.style & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Button {
    int id;
    QMessageBox::StandardButton standard;
  };
  const Button table[] = {
      {IDOK, QMessageBox::Ok},         {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
      {IDRETRY, QMessageBox::Retry},   {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
      {IDNO, QMessageBox::No},
  };
  // Remembers which id each button stands for, since the box reports the click only as a button
  // pointer.
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (int id : r.choices()) {
    for (const Button& b : table) {
      if (b.id != id) continue;
      QAbstractButton* button = box.addButton(b.standard);
      buttons.emplace_back(button, id);
      if (id == r.defaultChoice()) box.setDefaultButton(qobject_cast<QPushButton*>(button));
      if (id == r.escapeChoice()) box.setEscapeButton(button);
    }
  }
  box.exec();
  for (auto& [button, id] : buttons) {
    if (box.clickedButton() == button) return id;
  }
  // Reached when the box ended with none of the added buttons as the clicked one.
  return r.escapeChoice();
}

// Records the request before answering, then takes the scripted answers in order; once they run
// out, the request's default is given.
int ScriptedMessageBoxHost::show(const MessageBoxRequest& r) {
  m_shown.push_back(r);
  if (m_answers.empty()) return r.defaultChoice();
  int id = m_answers.front();
  m_answers.pop_front();
  return id;
}

MessageBoxHost& messageBoxHost() {
  if (g_host) return *g_host;
  static HeadlessMessageBoxHost headless;
  static QtMessageBoxHost qt;
  // Tested on each call, so the choice can move from headless to Qt once the QApplication has been
  // created.
  if (haveScreen()) return qt;
  return headless;
}

// Returns the host it replaces, so a caller can install its own for a while and then put the old
// one back.
MessageBoxHost* setMessageBoxHost(MessageBoxHost* host) {
  MessageBoxHost* previous = g_host;
  g_host = host;
  return previous;
}

int messageBox(std::string_view caption, std::string_view text, unsigned buttons, unsigned icon,
               QWidget* parent) {
  MessageBoxRequest r;
  r.caption = std::string(caption);
  r.text = std::string(text);
  // Buttons and icon use separate bits of one style: MB_YESNO (0x4) with MB_ICONQUESTION (0x20)
  // gives 0x24, which choices and the Qt host take apart again with their masks.
  r.style = buttons | icon;
  r.parent = parent;
  return messageBoxHost().show(r);
}

QString controlName(int id) { return QStringLiteral("id%1").arg(id); }

void setControlId(QWidget* control, int id) {
  if (control) control->setObjectName(controlName(id));
}

QWidget* findControl(const QWidget* dialog, int id) { return findControl<QWidget>(dialog, id); }

void setCommandId(QAction* action, int id) {
  if (action) action->setProperty(kCommandProperty, id);
}

int commandId(const QAction* action) {
  if (!action) return 0;
  QVariant v = action->property(kCommandProperty);
  // 0 also stands for an action that was never given an id.
  return v.isValid() ? v.toInt() : 0;
}

// Looks in the root's own action list, then among its child actions, then in the action lists of
// the widgets below it. The first match wins if an id occurs twice.
QAction* findAction(const QWidget* root, int id) {
  if (!root) return nullptr;
  const auto own = root->actions();
  for (QAction* a : own) {
    if (commandId(a) == id) return a;
  }
  const auto all = root->findChildren<QAction*>();
  for (QAction* a : all) {
    if (commandId(a) == id) return a;
  }
  // Actions added to menus live in the menus' action lists, not always as children.
  const auto widgets = root->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    const auto actions = w->actions();
    for (QAction* a : actions) {
      if (commandId(a) == id) return a;
    }
  }
  return nullptr;
}

}  // namespace corvan::platform
