#pragma once
// The find commands of the main window and the find window's button: the search over the tree with the find
// options, its hit in the status bar, and the find window opened when there is nothing to search for yet.
//
// Use:
//   FindCommands find(tree, store, options, prompts, flash, window);
//   find.OpenFind();  find.FindNext();  find.RunFind();  find.ShowPositionNote();
//   auto all = find.StartFindAll();  while (all->Running()) all->Step(slice);  find.ShowFound(item);
#include <chrono>
#include <memory>

#include "interaction/StatusFlash.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "search/FindAll.h"
#include "search/SearchOptions.h"
#include "store/RecordStore.h"

namespace quelmora {

// The window side: the find window, "查找".
class FindWindowHost {
public:
    virtual ~FindWindowHost() = default;
    // Opens the find window owned by the main window, or brings it to the front when it is open. Modal: waits
    // until the window is closed.
    virtual void ShowFindWindow(bool modal) = 0;
    // A search that runs long: from BeginLongSearch to EndLongSearch the windows take no input but what stops it
    // (Escape, the find window's button: FindCommands::StopSearch). LetEventsRun runs the window events pending
    // between two slices of the search.
    virtual void BeginLongSearch() {}
    virtual void LetEventsRun() {}
    virtual void EndLongSearch() {}
};

class FindCommands {
public:
    FindCommands(CodeTree& tree, RecordStore& store, SearchOptions& options, UserPrompts& prompts, StatusFlash& flash,
                 FindWindowHost& window);
    FindCommands(const FindCommands&) = delete;
    FindCommands& operator=(const FindCommands&) = delete;

    // "&F.查找...": the find window, not modal.
    void OpenFind();
    // "&P.查找下一个": searches at once, or opens the find window as a modal dialog while there is no text.
    void FindNext();
    // The search from the item after the selected one: a hit is selected and named in the status bar; no hit
    // says so and selects the root. A wildcard or regular expression that does not compile examines nothing:
    // a warning says why, and the selection stays. Returns the hit, or NoItem.
    // Once it has run for ProgressDelay it shows how far it got in the status bar and lets the window's events
    // run between slices, so that StopSearch can end it: the selection then stays and the status says where it
    // stopped. Called while a search runs (the find window's button), it stops that search.
    int RunFind();
    // Stops the search that runs, if any.
    void StopSearch() { stopAsked_ = searching_; }
    bool Searching() const { return searching_; }
    // "全部(&A)": every hit in the whole tree with the find options, for the caller to step through in slices. A
    // pattern that does not compile gives a find that is refused at once and says why in its status.
    std::unique_ptr<FindAll> StartFindAll();
    // Selects a node of the list, as the search selects its hit, and names it in the status bar. Nothing for
    // NoItem (a listed node that has left the tree).
    void ShowFound(int item);
    // The note behind the find window's link "关于查找位置".
    void ShowPositionNote();

    SearchOptions& Options() { return options_; }

    // How long a search runs before it shows progress and can be stopped, and the search time between two looks
    // at the window's events from then on.
    static constexpr std::chrono::milliseconds ProgressDelay{300};
    static constexpr std::chrono::milliseconds SearchSlice{40};
    // For tests: other times (a slice of 0 examines one item at a time).
    void SetSearchPacing(std::chrono::milliseconds delay, std::chrono::milliseconds slice) {
        progressDelay_ = delay;
        slice_ = slice;
    }

private:
    CodeTree& tree_;
    RecordStore& store_;
    SearchOptions& options_;
    UserPrompts& prompts_;
    StatusFlash& flash_;
    FindWindowHost& window_;
    std::chrono::milliseconds progressDelay_ = ProgressDelay;
    std::chrono::milliseconds slice_ = SearchSlice;
    bool searching_ = false;
    bool stopAsked_ = false;
};

}  // namespace quelmora
