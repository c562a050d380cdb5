#include "app/FindCommands.h"

#include "library/LibraryTexts.h"
#include "search/PatternProblem.h"
#include "search/Search.h"
#include "search/SearchTexts.h"

namespace quelmora {

FindCommands::FindCommands(CodeTree& tree, RecordStore& store, SearchOptions& options, UserPrompts& prompts,
                           StatusFlash& flash, MessagePanel& messages, FindWindowHost& window)
    : tree_(tree),
      store_(store),
      options_(options),
      prompts_(prompts),
      flash_(flash),
      messages_(messages),
      window_(window) {}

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
    return RunSearch(tree_, store_, options_, matcher_, prompts_, [this](const std::string& text) { ShowHit(text); });
}

void FindCommands::ShowPositionNote() {
    prompts_.ShowMessage(searchtexts::PositionNote(), MessageButtons::Ok, MessageIcon::Information,
                         texts::MessageCaption());
}

void FindCommands::ShowHit(const std::string& text) {
    flash_.Stop();  // a message still blinking would blink the hit away
    messages_.SetMessage(text);
    messages_.FitPanels();
}

}  // namespace quelmora
