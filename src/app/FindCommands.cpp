/*
 * Runs the find commands over the tree. A single search walks forward from the selection in time
 * slices. Once it has run long enough, it hands control to the window between slices so that
 * StopSearch can cancel it. searching_ and stopAsked_ carry that state between RunFind and
 * StopSearch.
 */
#include "app/FindCommands.h"

#include "library/LibraryTexts.h"
#include "search/Search.h"
#include "search/SearchTexts.h"

namespace quelmora {

FindCommands::FindCommands(CodeTree& tree, RecordStore& store, SearchOptions& options, UserPrompts& prompts,
                           StatusFlash& flash, FindWindowHost& window)
    : tree_(tree), store_(store), options_(options), prompts_(prompts), flash_(flash), window_(window) {}

void FindCommands::OpenFind() {
    window_.ShowFindWindow(false);
}

void FindCommands::FindNext() {
    if (options_.text.empty()) {
        window_.ShowFindWindow(true);
        return;
    }
    RunFind();
}

int FindCommands::RunFind() {
    // A call made during the search's own event pass comes from the find window's button, so it
    // stops that search instead of starting another.
    if (searching_) {
        StopSearch();
        return NoItem;
    }
    NodeMatcher matcher(options_);
    if (!matcher.Problem().empty()) {
        prompts_.ShowMessage(matcher.Problem(), MessageButtons::Ok, MessageIcon::Exclamation, texts::MessageCaption());
        return NoItem;
    }
    MatchBudget budget(SearchTimeLimit);
    SearchWalk walk(tree_, store_, matcher, tree_.Selected(), budget);
    searching_ = true;
    stopAsked_ = false;
    const auto started = std::chrono::steady_clock::now();
    bool showing = false;
    while (walk.Running()) {
        walk.Step(slice_);
        if (!walk.Running()) break;
        if (!showing) {
            // Until progressDelay passes, slices follow one another with no look at the window.
            // With 300 ms and slices of 40 ms, a search done in 250 ms never shows progress.
            if (std::chrono::steady_clock::now() - started < progressDelay_) continue;
            showing = true;
            window_.BeginLongSearch();
        }
        flash_.ShowStatusMessage(searchtexts::FindNextRunningText(walk.NextItem(), walk.ItemCount()));
        window_.LetEventsRun();
        // StopSearch can only have run inside LetEventsRun, so the stop request is checked right
        // after it.
        if (stopAsked_) walk.Cancel();
    }
    if (showing) {
        window_.EndLongSearch();
        flash_.ShowStatusMessage({});  // the progress goes; a hit or a stop puts its own text there
    }
    // Both flags are cleared before the result is shown, so a later StopSearch has nothing to
    // stop.
    searching_ = false;
    stopAsked_ = false;
    // The hit stays in the message panel; a message still blinking would blink it away.
    return ShowSearchResult(tree_, walk.Result(), prompts_,
                            [this](const std::string& text) { flash_.ShowStatusMessage(text); });
}

std::unique_ptr<FindAll> FindCommands::StartFindAll() {
    // Each call makes a new FindAll with the options as they are now, and the caller owns it and
    // steps it.
    return std::make_unique<FindAll>(tree_, store_, options_, SearchTimeLimit);
}

void FindCommands::ShowFound(int item) {
    if (!tree_.IsValid(item)) return;
    flash_.ShowStatusMessage(HitMessage(item, tree_.Text(item)));
    tree_.Select(item);
}

void FindCommands::ShowPositionNote() {
    prompts_.ShowMessage(searchtexts::PositionNote(), MessageButtons::Ok, MessageIcon::Information,
                         texts::MessageCaption());
}

}  // namespace quelmora
