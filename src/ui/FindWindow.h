#pragma once
// The find window "查找": the find options as controls, a button that runs the search, and a link to a note on
// where the search starts. Every change goes into the options at once; the settings file receives them when the
// window closes.
#include <QDialog>
#include <QPointer>

#include "app/FindCommands.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelmora {

class SettingsAccess;

class FindWindow : public QDialog {
    Q_OBJECT
public:
    // The client area; the controls keep the places of the form.
    static constexpr int ClientWidth = 370;
    static constexpr int ClientHeight = 140;

    FindWindow(QWidget* owner, FindCommands& find, SettingsAccess& settings);
    // Writes the seven settings of the find options.
    ~FindWindow() override;

private:
    void BuildControls();
    void ShowOptions();
    void BindControls();

    FindCommands& find_;
    SettingsAccess& settings_;
    QCheckBox* namesBox_ = nullptr;
    QCheckBox* codeBox_ = nullptr;
    QRadioButton* plainButton_ = nullptr;
    QRadioButton* wildcardButton_ = nullptr;
    QRadioButton* regexButton_ = nullptr;
    QLineEdit* textBox_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QCheckBox* caseBox_ = nullptr;
    QCheckBox* exactBox_ = nullptr;
    QCheckBox* multilineBox_ = nullptr;
    QCheckBox* globalBox_ = nullptr;
    QLabel* positionLink_ = nullptr;
};

// Opens the find window over the main window: one at a time, brought to the front when it is open already.
class FindWindowOpener : public FindWindowHost {
public:
    FindWindowOpener(QWidget* owner, SettingsAccess& settings) : owner_(owner), settings_(settings) {}
    ~FindWindowOpener() override;
    FindWindowOpener(const FindWindowOpener&) = delete;
    FindWindowOpener& operator=(const FindWindowOpener&) = delete;

    // The commands the window's controls run; set once, before the first ShowFindWindow.
    void Attach(FindCommands& find) { find_ = &find; }
    // Modal: returns once the window has closed.
    void ShowFindWindow(bool modal) override;
    FindWindow* Window() const { return window_.data(); }
    // Closes the window (writing its settings) while the program still stands.
    void Close();

private:
    QWidget* owner_;
    SettingsAccess& settings_;
    FindCommands* find_ = nullptr;
    QPointer<FindWindow> window_;
};

}  // namespace quelmora
