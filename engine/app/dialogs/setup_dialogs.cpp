// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine.h"  // before Qt: some engine names are Qt keyword macros
#include "app/dialogs/setup_dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <corvan/platform/ui.h>

#include "core/command_ids.h"

namespace corvan::engine::dialogs {

namespace {

// Builds four settings dialogs on top of plain form structs. A constructor lays out the controls,
// fills them from a form and connects OK; on OK, form() reads the controls back and an apply
// function takes the result. Edits and check boxes are tied together only by their numeric ids, so
// an id changed in the layout must change in the filling and in form() too. Radio groups are kept
// as members and exchange a value instead. Texts are converted with latin1 and toLatin1 on the way
// in and out.
QString textOf(const QWidget* dialog, int id) {
  const auto* e = platform::findControl<QLineEdit>(dialog, id);
  return e ? e->text() : QString();
}
bool checked(const QWidget* dialog, int id) {
  // A missing box reads as unchecked, so an id that does not match shows up as a lost setting and
  // not as a crash.
  const auto* c = platform::findControl<QCheckBox>(dialog, id);
  return c && c->isChecked();
}
void setText(QWidget* dialog, int id, const std::string& text) {
  // A missing edit is passed over, so this must run after the controls have been created.
  if (auto* e = platform::findControl<QLineEdit>(dialog, id)) e->setText(latin1(text));
}
void setChecked(QWidget* dialog, int id, bool on) {
  if (auto* c = platform::findControl<QCheckBox>(dialog, id)) c->setChecked(on);
}

// An edit with its label and unit in one form row.
void addEditRow(QFormLayout* form, QWidget* parent, int id, const QString& label, int maxLength,
                const QString& unit, EditKind kind = EditKind::Digits) {
  // The row has no parent until addRow hands it to the form, which then owns it.
  auto* row = new QHBoxLayout;
  row->addWidget(makeEdit(parent, id, maxLength, kind));
  if (!unit.isEmpty()) row->addWidget(makeText(parent, 0, unit));
  // The stretch takes the spare width and keeps the edit and its unit together on the left.
  row->addStretch(1);
  form->addRow(label, row);
}

}  // namespace

void connectHelp(QDialog& dialog, Engine& engine, int context) {
  // Does nothing in a dialog without a Help button, and must come after the button row. The engine
  // is captured by reference and has to outlive the dialog; with the dialog as context object, the
  // connection ends when the dialog is destroyed.
  if (auto* help = platform::findControl<QPushButton>(&dialog, kHelp))
    QObject::connect(help, &QPushButton::clicked, &dialog, [&engine, context] { engine.host.showHelp(context); });
}

// ---- General Setup ----

GeneralSetupDialog::GeneralSetupDialog(Engine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
  prepareDialog(*this, dialog_id::kGeneralSetup, QStringLiteral("TAVO General Setup Options"));
  auto* top = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* times = new QGroupBox(QStringLiteral("Timeouts"), this);
  auto* timesForm = new QFormLayout(times);
  // Ids follow no order on screen and repeat between dialogs: 104 is this timeout here and Retries
  // in TNC Settings. That works because lookups start from one dialog.
  addEditRow(timesForm, this, 104, QStringLiteral("Inactivity timeout"), 3, QStringLiteral("min"));
  addEditRow(timesForm, this, 130, QStringLiteral("Up to date timeout"), 3, QStringLiteral("min"));
  addEditRow(timesForm, this, 121, QStringLiteral("Processing thresh"), 6, QStringLiteral("b"));
  columns->addWidget(times);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* boxes = new QVBoxLayout(options);
  boxes->addWidget(makeCheck(this, 131, QStringLiteral("Download your uploads")));
  boxes->addWidget(makeCheck(this, 132, QStringLiteral("Only quit when new pass")));
  boxes->addWidget(makeCheck(this, 114, QStringLiteral("Print headers")));
  boxes->addWidget(makeCheck(this, 117, QStringLiteral("Maximise upload pop up")));
  boxes->addWidget(makeCheck(this, 127, QStringLiteral("Grab all heard files")));
  boxes->addWidget(makeCheck(this, 128, QStringLiteral("Block ALL BBS files")));
  boxes->addWidget(makeCheck(this, 133, QStringLiteral("Run Postie at end of pass")));
  boxes->addWidget(makeCheck(this, 134, QStringLiteral("Modern PACSAT server")));
  columns->addWidget(options);
  top->addLayout(columns);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 202);

  // The form is loaded after the whole layout exists, since setText and setChecked skip ids they
  // cannot find.
  const GeneralSetupForm f = generalSetupForm(engine.settings);
  setText(this, 104, f.inactivityTimeout);
  setText(this, 130, f.upToDateTimeout);
  setText(this, 121, f.processingThreshold);
  setChecked(this, 131, f.downloadYourUploads);
  setChecked(this, 132, f.onlyQuitWhenNewPass);
  setChecked(this, 114, f.printHeaders);
  setChecked(this, 117, f.maximiseUpload);
  setChecked(this, 127, f.grabAll);
  setChecked(this, 128, f.blockBbsFiles);
  setChecked(this, 133, f.runPostie);
  setChecked(this, 134, f.modernServer);

  // The controls are read at the moment of the click, so edits made before it count; until then
  // the settings keep their old values.
  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] {
    // Applied before accept, so whoever waits for the dialog to finish finds the new settings in
    // place.
    applyGeneralSetup(m_engine.settings, form());
    accept();
  });
}

GeneralSetupForm GeneralSetupDialog::form() const {
  GeneralSetupForm f;
  // The edit texts go over as typed, empty ones included; turning them into numbers is left to
  // applyGeneralSetup.
  f.inactivityTimeout = toLatin1(textOf(this, 104));
  f.upToDateTimeout = toLatin1(textOf(this, 130));
  f.processingThreshold = toLatin1(textOf(this, 121));
  f.downloadYourUploads = checked(this, 131);
  f.onlyQuitWhenNewPass = checked(this, 132);
  f.printHeaders = checked(this, 114);
  f.maximiseUpload = checked(this, 117);
  f.grabAll = checked(this, 127);
  f.blockBbsFiles = checked(this, 128);
  f.runPostie = checked(this, 133);
  f.modernServer = checked(this, 134);
  return f;
}

// ---- TNC Settings ----

TncSettingsDialog::TncSettingsDialog(Engine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
  prepareDialog(*this, dialog_id::kTncSettings, QStringLiteral("TNC Settings"));
  auto* top = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* link = new QGroupBox(QStringLiteral("AX.25"), this);
  auto* linkForm = new QFormLayout(link);
  // The empty unit makes addEditRow leave out the unit label.
  addEditRow(linkForm, this, 103, QStringLiteral("Maxframe"), 1, {});
  addEditRow(linkForm, this, 104, QStringLiteral("Retries"), 2, {});
  addEditRow(linkForm, this, 105, QStringLiteral("Retry time"), 2, QStringLiteral("s"));
  // Packet Length stands with the link values although its id, 110, follows those of the TNC
  // group. Filling and reading go by id, so the place on screen does not matter.
  addEditRow(linkForm, this, 110, QStringLiteral("Packet Length"), 3, QStringLiteral("bytes"));
  columns->addWidget(link);
  auto* tnc = new QGroupBox(QStringLiteral("TNC"), this);
  auto* tncForm = new QFormLayout(tnc);
  addEditRow(tncForm, this, 108, QStringLiteral("TX Delay"), 4, QStringLiteral("ms"));
  addEditRow(tncForm, this, 109, QStringLiteral("TX Tail"), 4, QStringLiteral("ms"));
  columns->addWidget(tnc);
  top->addLayout(columns);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 204);

  // Shows the stored settings; a value refused later stays in its edit, because the edits are not
  // filled again.
  const TncSettingsForm f = tncSettingsForm(engine.settings);
  setText(this, 103, f.maxFrame);
  setText(this, 104, f.retries);
  setText(this, 105, f.retryTime);
  setText(this, 108, f.txDelay);
  setText(this, 109, f.txTail);
  setText(this, 110, f.packetLength);

  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] {
    // A refused value: say why, and leave the dialog open on that field.
    if (const auto refusal = applyTncSettings(m_engine, form())) {
      // The message comes before the focus change, so the cursor ends up in the refused field.
      m_engine.host.messageBox(kTncSettingsCaption, refusal->text);
      if (auto* edit = platform::findControl<QLineEdit>(this, refusal->control)) {
        edit->setFocus();
        // With the old text selected, typing replaces it.
        edit->selectAll();
      }
      return;
    }
    accept();
  });
}

TncSettingsForm TncSettingsDialog::form() const {
  TncSettingsForm f;
  // No checks here: applyTncSettings judges the texts and names the control of a refused one.
  f.maxFrame = toLatin1(textOf(this, 103));
  f.retries = toLatin1(textOf(this, 104));
  f.retryTime = toLatin1(textOf(this, 105));
  f.txDelay = toLatin1(textOf(this, 108));
  f.txTail = toLatin1(textOf(this, 109));
  f.packetLength = toLatin1(textOf(this, 110));
  return f;
}

// ---- Broadcast Options ----

BroadcastOptionsDialog::BroadcastOptionsDialog(Engine& engine, QWidget* parent) : QDialog(parent), m_engine(engine) {
  prepareDialog(*this, dialog_id::kBroadcastOptions, QStringLiteral("Broadcast Options"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(makeCheck(this, 101, QStringLiteral("Send auto fill requests")));
  auto* groups = new QHBoxLayout;
  // The two lists run in parallel: button 102 stands for value 1, 103 for 2, and so on to 105 for
  // 4. An entry added to one list needs its partner in the other.
  m_fillType = makeRadioGroup(this, QStringLiteral("Customisation"),
                              {{102, QStringLiteral("Don't interrupt Dir")},
                               {103, QStringLiteral("Interrupt Dir for MY files")},
                               {104, QStringLiteral("Interrupt Dir for ANY file")},
                               {105, QStringLiteral("Interrupt when not in queue")}},
                              {1, 2, 3, 4});
  // The ids run downwards while the values run upwards, 108 for 1, 107 for 2 and 106 for 3, so a
  // value cannot be worked out from an id by subtraction.
  m_eoq = makeRadioGroup(this, QStringLiteral("Action when at tail of queue"),
                         {{108, QStringLiteral("Send new request")},
                          {107, QStringLiteral("Randomly send request")},
                          {106, QStringLiteral("Nothing")}},
                         {1, 2, 3});
  groups->addWidget(m_fillType.box);
  groups->addWidget(m_eoq.box);
  top->addLayout(groups);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 211);

  const BroadcastOptionsForm f = broadcastOptionsForm(engine.settings);
  setChecked(this, 101, f.sendAutoFillRequests);
  // The groups take the stored setting value and not a control id.
  m_fillType.setValue(f.autoFillType);
  m_eoq.setValue(f.eoqAction);

  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] {
    // Stored first, then closed, as in General Setup.
    applyBroadcastOptions(m_engine.settings, form());
    accept();
  });
}

BroadcastOptionsForm BroadcastOptionsDialog::form() const {
  BroadcastOptionsForm f;
  f.sendAutoFillRequests = checked(this, 101);
  // Gives the value paired with the checked button, 3 for button 104, which is the form the
  // settings use.
  f.autoFillType = m_fillType.value();
  f.eoqAction = m_eoq.value();
  return f;
}

// ---- Temporary Settings ----

TemporarySettingsDialog::TemporarySettingsDialog(Engine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine) {
  prepareDialog(*this, dialog_id::kTemporarySettings, QStringLiteral("Temporary Settings"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(makeCheck(this, 101, QStringLiteral("Uploading Enabled")));
  top->addWidget(makeCheck(this, 102, QStringLiteral("Broadcast Requests Enabled")));
  top->addWidget(makeCheck(this, 103, QStringLiteral("Auto Uplink Selection Enabled")));
  auto* groups = new QHBoxLayout;
  // Values 1 to 4 match the uplink numbers on the buttons; the downlink group below uses 1 and 2
  // in the same way.
  m_uplink = makeRadioGroup(this, QStringLiteral("Uplink"),
                            {{104, QStringLiteral("Uplink 1")},
                             {105, QStringLiteral("Uplink 2")},
                             {106, QStringLiteral("Uplink 3")},
                             {107, QStringLiteral("Uplink 4")}},
                            {1, 2, 3, 4});
  m_downlink = makeRadioGroup(this, QStringLiteral("Downlink"),
                              {{110, QStringLiteral("Downlink 1")}, {111, QStringLiteral("Downlink 2")}}, {1, 2});
  groups->addWidget(m_uplink.box);
  auto* right = new QVBoxLayout;
  right->addWidget(m_downlink.box);
  auto* offsetBox = new QGroupBox(QStringLiteral("D/L offset"), this);
  auto* offsetRow = new QHBoxLayout(offsetBox);
  // Signed, because the offset can lie below zero; the minus sign takes one of the five
  // characters.
  offsetRow->addWidget(makeEdit(this, 109, 5, EditKind::SignedDigits));
  auto* bar = new QScrollBar(Qt::Vertical, this);
  platform::setControlId(bar, 108);
  // The bar only reports its arrows; it never moves.
  bar->setRange(0, 2);
  // The middle of 0 to 2 leaves one step on either side. At an end of the range one of the arrows
  // would have nowhere to go.
  bar->setValue(1);
  // Leaves room for little more than the two arrows: a width of 16 gives a height of 36.
  bar->setFixedHeight(bar->sizeHint().width() * 2 + 4);
  offsetRow->addWidget(bar);
  offsetRow->addWidget(makeText(this, 0, QStringLiteral("Hz")));
  offsetRow->addStretch(1);
  right->addWidget(offsetBox);
  groups->addLayout(right);
  top->addLayout(groups);
  top->addLayout(makeButtonRow(*this, true, true));
  connectHelp(*this, engine, 210);

  // Fills the check boxes and the offset. The form gives no preset to the uplink and downlink
  // groups, since these are choices to send and not a state to show.
  const TemporarySettingsForm f = temporarySettingsForm(engine);
  setChecked(this, 101, f.uploading);
  setChecked(this, 102, f.autoFill);
  setChecked(this, 103, f.autoFreq);
  setText(this, 109, f.offset);

  // Qt raises this signal after it has moved the slider position but before the value follows, so
  // the handler can still undo the move.
  connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
    // The step down in value is the upper arrow of a vertical bar, which is why Sub means up. Page
    // steps and dragging change nothing.
    if (action == QAbstractSlider::SliderSingleStepSub) scroll(true);
    else if (action == QAbstractSlider::SliderSingleStepAdd) scroll(false);
    // Back to the middle after any action, so the next press of either arrow is again a full step.
    bar->setSliderPosition(1);
  });
  // Connected to apply and not to accept, so OK does not close this dialog.
  connect(platform::findControl<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] { apply(); });
}

TemporarySettingsForm TemporarySettingsDialog::form() const {
  TemporarySettingsForm f;
  f.uploading = checked(this, 101);
  f.autoFill = checked(this, 102);
  f.autoFreq = checked(this, 103);
  // A group cleared by apply has no button checked, so a later OK can change the boxes or the
  // offset without repeating an earlier link choice.
  f.uplink = m_uplink.value();
  f.downlink = m_downlink.value();
  f.offset = toLatin1(textOf(this, 109));
  return f;
}

void TemporarySettingsDialog::apply() {
  // The form has to be read before the groups are cleared below, or the link choice would be lost.
  applyTemporarySettings(m_engine, form());
  // The dialog stays open for the next choice, with no radio checked.
  m_uplink.setValue(0);
  m_downlink.setValue(0);
}

void TemporarySettingsDialog::scroll(bool up) {
  auto* edit = platform::findControl<QLineEdit>(this, 109);
  // An empty or unreadable edit counts as 0, so the first arrow press steps from there.
  const int value = editNumber(toLatin1(edit->text())).value_or(0);
  // Changes the text alone; the engine gets the new offset when OK runs apply.
  edit->setText(QString::number(scrollOffset(value, up)));
}

}  // namespace corvan::engine::dialogs
