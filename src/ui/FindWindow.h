#pragma once
// The find window "查找": the find options as controls, a button that runs the search, and a link to a note on
// where the search starts. Every change goes into the options at once; the settings file receives them when the
// window closes. "全部(&A)" lists every hit of the whole tree below the controls, found a slice at a time between
// the window's events; while it runs the button stops it. The text box refuses a character GBK cannot hold (it
// would be searched for as "?").
#include <QDialog>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

#include "app/FindCommands.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeView;

namespace quelmora {

class FoundListModel;
class SettingsAccess;

class FindWindow : public QDialog {
    Q_OBJECT
public:
    // The client area; the controls keep the places of the form.
    static constexpr int ClientWidth = 370;
    static constexpr int ClientHeight = 140;

    // The search time of one slice of find all; the window draws and takes input between slices.
    static constexpr int FindAllSliceMs = 15;

    FindWindow(QWidget* owner, FindCommands& find, SettingsAccess& settings);
    // Writes the seven settings of the find options.
    ~FindWindow() override;

    // "全部(&A)": starts find all, or stops the one that runs.
    void StartOrStopFindAll();
    // The list's row `row`: selects its node in the tree (double click or Enter).
    void ShowFoundRow(int row);
    const FindAll* FindAllRun() const { return findAll_.get(); }
    // While a long search runs the find button stops it, and says so.
    void ShowSearching(bool searching);
    // The search time of each slice from the next one on (FindAllSliceMs unless set; 0: one node a slice).
    void SetFindAllSlice(std::chrono::milliseconds slice) { slice_ = slice; }
    QTreeView* FoundView() const { return foundView_; }

signals:
    // Find all ended: finished, stopped, or given up.
    void FindAllEnded();
    // The text box refused this character.
    void UnencodableTyped(uint character);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildFoundList();
    void ShowOptions();
    void BindControls();
    void ShowFoundList();
    void StepFindAll();
    void EndFindAll();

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
    QPushButton* allButton_ = nullptr;
    QTreeView* foundView_ = nullptr;
    FoundListModel* foundModel_ = nullptr;
    QLabel* foundStatus_ = nullptr;
    QTimer* findAllTimer_ = nullptr;
    std::unique_ptr<FindAll> findAll_;
    std::chrono::milliseconds slice_{FindAllSliceMs};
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
    // Called with the character the window's text box refused.
    void SetUnencodableHandler(std::function<void(char32_t)> handler) { unencodable_ = std::move(handler); }
    // Modal: returns once the window has closed.
    void ShowFindWindow(bool modal) override;
    FindWindow* Window() const { return window_.data(); }
    // Closes the window (writing its settings) while the program still stands.
    void Close();

    // A long search: every window ignores input but Escape, which stops the search, and clicks on the find
    // window's button, which stops it as well (RunFind while a search runs).
    void BeginLongSearch() override;
    void LetEventsRun() override;
    void EndLongSearch() override;

private:
    QWidget* owner_;
    SettingsAccess& settings_;
    FindCommands* find_ = nullptr;
    std::function<void(char32_t)> unencodable_;
    QPointer<FindWindow> window_;
    std::unique_ptr<QObject> inputGuard_;  // the application's event filter while a long search runs
};

}  // namespace quelmora
