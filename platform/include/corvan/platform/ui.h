// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes, dialog controls by id, and menu commands by id.
//
// Every message box of the suite goes through one host object. The default
// host shows a QMessageBox where there is a screen; without one (offscreen or
// minimal platform, no QApplication, or CORVAN_HEADLESS_DIALOGS=1) it writes
// the box to stderr and answers with the default button. Tests install a
// ScriptedMessageBoxHost to see each box and answer it.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

class QAction;
class QWidget;

namespace corvan::platform {

// MessageBox style bits as Windows numbers them.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// MessageBox results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  unsigned style = MB_OK;  // buttons | icon | default button
  QWidget* parent = nullptr;

  // The buttons in their order on the box (IDOK, IDCANCEL, ...).
  std::vector<int> choices() const;
  // The button Enter would press (MB_DEFBUTTONn, the first when out of range).
  int defaultChoice() const;
  // The button Escape or closing the box gives (Cancel or No where there is
  // one, OK on an OK box), as Windows answers a closed box.
  int escapeChoice() const;
};

class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;
  // Shows the box and returns the button chosen (an ID* value).
  virtual int show(const MessageBoxRequest& request) = 0;
};

// Writes "caption: text" to stderr and answers with the default button.
class HeadlessMessageBoxHost final : public MessageBoxHost {
 public:
  int show(const MessageBoxRequest& request) override;
};

// A QMessageBox, modal to the parent.
class QtMessageBoxHost final : public MessageBoxHost {
 public:
  int show(const MessageBoxRequest& request) override;
};

// For tests: records every box and answers from a queue (the default button
// when the queue is empty).
class ScriptedMessageBoxHost final : public MessageBoxHost {
 public:
  int show(const MessageBoxRequest& request) override;
  void answer(int id) { m_answers.push_back(id); }
  const std::vector<MessageBoxRequest>& shown() const { return m_shown; }
  void clear() { m_shown.clear(); }

 private:
  std::deque<int> m_answers;
  std::vector<MessageBoxRequest> m_shown;
};

// The host in use (the default one unless a host was set).
MessageBoxHost& messageBoxHost();
// Installs host (not owned; nullptr restores the default); returns the one
// that was set before (nullptr for the default).
MessageBoxHost* setMessageBoxHost(MessageBoxHost* host);

// Installs a host for one scope.
class ScopedMessageBoxHost {
 public:
  explicit ScopedMessageBoxHost(MessageBoxHost& host) : m_previous(setMessageBoxHost(&host)) {}
  ~ScopedMessageBoxHost() { setMessageBoxHost(m_previous); }
  ScopedMessageBoxHost(const ScopedMessageBoxHost&) = delete;
  ScopedMessageBoxHost& operator=(const ScopedMessageBoxHost&) = delete;

 private:
  MessageBoxHost* m_previous;
};

// MessageBox(parent, text, caption, buttons | icon): the suite's boxes.
int messageBox(std::string_view caption, std::string_view text, unsigned buttons = MB_OK,
               unsigned icon = 0, QWidget* parent = nullptr);

// Dialog controls carry their resource id as objectName "id<number>".
QString controlName(int id);
void setControlId(QWidget* control, int id);
// The control of that id among the dialog's descendants, nullptr when none.
QWidget* findControl(const QWidget* dialog, int id);
template <class T>
T* findControl(const QWidget* dialog, int id);

// Menu and accelerator commands carry the suite's command id.
void setCommandId(QAction* action, int id);
// The command id of an action, 0 when it has none.
int commandId(const QAction* action);
// The action of that command id among the widget's descendants (menus
// included), nullptr when none.
QAction* findAction(const QWidget* root, int id);

}  // namespace corvan::platform

#include <QWidget>

template <class T>
T* corvan::platform::findControl(const QWidget* dialog, int id) {
  return dialog ? dialog->findChild<T*>(controlName(id)) : nullptr;
}
