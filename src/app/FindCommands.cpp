#include "app/FindCommands.h"

#include "library/LibraryTexts.h"
#include "search/Search.h"
#include "search/SearchPatternProblem.h"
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
    const std::string problem = SearchPatternProblem(options_);
    if (!problem.empty()) {
        prompts_.ShowMessage(problem, MessageButtons::Ok, MessageIcon::Exclamation, texts::MessageCaption());
        return NoItem;
    }
    // The hit stays in the message panel; a message still blinking would blink it away.
    return RunSearch(tree_, store_, options_, matcher_, prompts_,
                     [this](const std::string& text) { flash_.ShowStatusMessage(text); });
}

std::unique_ptr<FindAll> FindCommands::StartFindAll() {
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
