/*
 * Finds every node below the root that the options hit, a slice of time per Step call, and keeps
 * each hit's place in the name or in one code line. The constructor registers the object as a tree
 * observer, and the destructor unregisters it. Step checks items from next_ up to count_ through
 * NodeMatcher::Examine, and AddHit turns the matcher's last hit into a FoundNode. Stop, Examine
 * and the observer callbacks all move state_ away from Running. The callbacks renumber hits' items
 * as the tree changes and report this through HitsChanged.
 */
#include "FindAll.h"

#include <algorithm>
#include <unordered_map>

#include "Search.h"
#include "SearchTexts.h"
#include "library/NodeRecord.h"
#include "store/RecordStore.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

using Clock = std::chrono::steady_clock;

// A code line longer than this is shown cut around the match, with this much before it.
constexpr std::size_t ShownLineBytes = 240;
constexpr std::size_t BytesBeforeMark = 60;

// Truncates to whole milliseconds and clamps a negative duration to zero, so a search already over
// its time (e.g. -3 ms left) gets a zero budget rather than a negative one.
std::chrono::milliseconds WholeMilliseconds(Clock::duration d) {
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(d));
}

}  // namespace

FindAll::FindAll(CodeTree& tree, RecordStore& store, const SearchOptions& options, std::chrono::milliseconds timeLimit)
    : tree_(tree), store_(store), matcher_(options), timeLeft_(timeLimit), count_(tree.ItemCount()) {
    // Registered before any early return, so the destructor's RemoveObserver always has a matching
    // AddObserver.
    tree_.AddObserver(this);
    if (!matcher_.Problem().empty()) {
        state_ = FindAllState::Refused;
        return;
    }
    // next_ starts at 1, past the root, so a tree holding only the root (count 1) is finished at
    // once.
    if (next_ >= count_) state_ = FindAllState::Finished;
}

FindAll::~FindAll() {
    tree_.RemoveObserver(this);
}

std::size_t FindAll::Step(std::chrono::milliseconds slice) {
    if (state_ != FindAllState::Running) return 0;
    const std::size_t before = hits_.size();
    const bool matcherTimed = matcher_.Timed();
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + slice;
    // One read session covers every record read in this slice.
    RecordStore::ReadSession session(store_);
    for (bool first = true; next_ < count_; first = false) {
        const Clock::time_point now = first ? start : Clock::now();
        // The first item is always examined, even with a zero slice, so each Step makes progress.
        if (!first && now >= end) break;
        // The first node of a slice may use all the time the search has left; the others the rest of the slice.
        const Clock::duration searchLeft = timeLeft_ - (now - start);
        // Example: slice 20 ms, 500 ms of search time left, 15 ms into the slice: searchLeft is
        // 485 ms and allowed is min(485, 5) = 5 ms.
        const Clock::duration allowed = first ? searchLeft : std::min<Clock::duration>(searchLeft, end - now);
        MatchBudget budget(matcherTimed ? WholeMilliseconds(allowed) : std::chrono::milliseconds::max());
        bool cut = false;
        // The third argument is true only when the slice, not the whole search, bounded this
        // item's budget. Running out then means the item is cut and retried, not that the search
        // gives up.
        if (!Examine(next_, budget, !first && allowed < searchLeft, cut)) {
            if (cut) break;  // again, first in the next slice
            stoppedAt_ = next_;
            break;
        }
        ++next_;
    }
    // Only timed (wildcard or regex) searches charge the slice's wall time against the search's
    // time, and that time includes record reads.
    if (matcherTimed) timeLeft_ -= Clock::now() - start;
    // Examine may already have set TooCostly or OutOfTime, which must not turn into Finished.
    if (state_ == FindAllState::Running && next_ >= count_) state_ = FindAllState::Finished;
    return hits_.size() - before;
}

bool FindAll::Examine(int item, MatchBudget& budget, bool sliceBudget, bool& cut) {
    switch (matcher_.Examine(tree_, store_, item, budget)) {
        case NodeVerdict::Miss:
            return true;
        case NodeVerdict::Hit:
            AddHit(item);
            return true;
        case NodeVerdict::OutOfBudget:
            if (sliceBudget) {
                cut = true;
                return false;
            }
            state_ = FindAllState::OutOfTime;
            return false;
        case NodeVerdict::TooCostly:
            state_ = FindAllState::TooCostly;
            return false;
    }
    return true;
}

void FindAll::AddHit(int item) {
    const std::string_view candidate = matcher_.Candidate();
    const std::size_t nameSize = matcher_.NameSize();
    const std::size_t start = matcher_.MatchStart();
    FoundNode hit;
    hit.item = item;
    hit.record = tree_.RecordNumber(item);
    hit.kind = tree_.Kind(item);
    hit.name = tree_.Text(item);
    const std::size_t end = std::min(candidate.size(), start + matcher_.MatchLength());
    // A match that starts in the name but runs into the code is kept as a name hit, with its mark
    // cut at the name's end.
    hit.inCode = matcher_.Options().target != SearchTarget::Names && start >= nameSize && candidate.size() > nameSize;
    if (!hit.inCode) {
        hit.markStart = std::min(start, nameSize);
        hit.markLength = std::min(end, nameSize) - hit.markStart;
        hits_.push_back(std::move(hit));
        return;
    }
    const std::string_view code = candidate.substr(nameSize);
    const std::size_t at = start - nameSize;
    // A match that starts on a line break belongs to the line the break ends.
    const bool onBreak = at < code.size() && code[at] == '\n';
    std::size_t lineStart = at == 0 ? std::string_view::npos : code.rfind('\n', onBreak ? at - 1 : at);
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    // Stopping at CR as well keeps the CR of a CRLF pair out of the shown line.
    std::size_t lineEnd = code.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = code.size();
    // Lines are counted by the LFs that come before the line's start.
    hit.lineNumber = 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(lineStart), '\n'));

    std::string_view line = code.substr(lineStart, lineEnd - lineStart);
    std::size_t markStart = std::min(at, lineEnd) - lineStart;
    // A match that spans several lines is marked only up to the end of its first line.
    std::size_t markEnd = std::min(end - nameSize, lineEnd) - lineStart;
    std::string shown;
    if (line.size() > ShownLineBytes) {
        // Example: a mark at byte 300 of a long line starts the excerpt at a boundary at or after
        // byte 240. A mark within the first 60 bytes keeps the line's start.
        const std::size_t from = markStart > BytesBeforeMark ? BoundaryAtOrAfter(line, markStart - BytesBeforeMark) : 0;
        const std::string_view kept = CutAtBoundary(line.substr(from), ShownLineBytes);
        if (from > 0) shown = searchtexts::Ellipsis();
        const std::size_t offset = shown.size();
        shown.append(kept);
        if (from + kept.size() < line.size()) shown += searchtexts::Ellipsis();
        // Marks are shifted past the leading ellipsis and clamped to the kept text. The inner min
        // on markEnd keeps the subtraction from wrapping.
        markStart = std::min(markStart - from, kept.size()) + offset;
        markEnd = std::min(markEnd - std::min(markEnd, from), kept.size()) + offset;
    } else {
        shown.assign(line);
    }
    hit.line = std::move(shown);
    hit.markStart = markStart;
    hit.markLength = markEnd > markStart ? markEnd - markStart : 0;
    hits_.push_back(std::move(hit));
}

void FindAll::Stop() {
    if (state_ == FindAllState::Running) state_ = FindAllState::Stopped;
}

std::string FindAll::StatusText() const {
    const int found = static_cast<int>(hits_.size());
    switch (state_) {
        case FindAllState::Refused:
            return ReplaceText(matcher_.Problem(), "\r\n", " ");
        case FindAllState::Running:
            // Both numbers are shifted by one so that the root, item 0, which is never examined,
            // is left out of the progress.
            return searchtexts::FindAllRunningText(found, next_ - 1, count_ - 1);
        case FindAllState::Finished:
            return searchtexts::FindAllFinishedText(found);
        case FindAllState::Stopped:
        case FindAllState::TreeChanged:
            return searchtexts::FindAllStoppedText(state_ == FindAllState::TreeChanged, found, next_ - 1, count_ - 1);
        case FindAllState::TooCostly:
        case FindAllState::OutOfTime:
            return GaveUpMessage(state_ == FindAllState::TooCostly ? SearchOutcome::TooCostly : SearchOutcome::Stopped,
                                 stoppedAt_) +
                   searchtexts::FindAllFinishedText(found);
    }
    return {};
}

void FindAll::ShapeChanged() {
    // A finished, stopped or given-up list keeps its state; only a running find ends.
    if (state_ == FindAllState::Running) state_ = FindAllState::TreeChanged;
}

void FindAll::HitsChanged() {
    if (hitsChanged_) hitsChanged_();
}

void FindAll::OnItemAdded(int index) {
    OnItemsAdded(index, 1);
}

void FindAll::OnItemsAdded(int first, int count) {
    ShapeChanged();
    if (MoveOnForAdded(first, count)) HitsChanged();
}

bool FindAll::MoveOnForAdded(int first, int count) {
    bool changed = false;
    for (FoundNode& hit : hits_) {
        if (hit.item >= first) {
            hit.item += count;
            changed = true;
        }
    }
    return changed;
}

void FindAll::OnSubtreeInserted(int first, int count) {
    ShapeChanged();
    bool changed = MoveOnForAdded(first, count);
    std::unordered_map<int, int> itemOfRecord;
    for (FoundNode& hit : hits_) {
        // Only hits that lost their item but still have a record can be given back. The map of the
        // inserted range is built once, at the first such hit.
        if (hit.item != NoItem || hit.record == 0) continue;
        if (itemOfRecord.empty()) {
            for (int i = first; i < first + count; ++i) itemOfRecord.emplace(tree_.RecordNumber(i), i);
        }
        const auto back = itemOfRecord.find(hit.record);
        if (back == itemOfRecord.end()) continue;
        hit.item = back->second;
        hit.name = tree_.Text(hit.item);
        hit.kind = tree_.Kind(hit.item);
        changed = true;
    }
    if (changed) HitsChanged();
}

// The vector is indexed by old record number. Records outside it, and 0, keep their value. Items
// are not changed, so the handler is not run.
void FindAll::OnRecordsRenumbered(const std::vector<int>& newNumberOf) {
    for (FoundNode& hit : hits_) {
        if (hit.record > 0 && static_cast<std::size_t>(hit.record) < newNumberOf.size()) {
            hit.record = newNumberOf[static_cast<std::size_t>(hit.record)];
        }
    }
}

void FindAll::OnItemAboutToBeRemoved(int index, int, int) {
    ShapeChanged();
    // Taken before the removal. Example: index 10, size 3: hits at 10 to 12 become NoItem, and a
    // hit at 15 becomes 12.
    const int size = tree_.SubtreeSize(index);
    bool changed = false;
    for (FoundNode& hit : hits_) {
        if (hit.item < index) continue;
        hit.item = hit.item < index + size ? NoItem : hit.item - size;
        changed = true;
    }
    if (changed) HitsChanged();
}

void FindAll::OnAboutToReset() {
    ShapeChanged();
    // The records that refill the tree are other nodes'.
    for (FoundNode& hit : hits_) {
        hit.item = NoItem;
        // With record 0 these hits can never be matched by a later OnSubtreeInserted.
        hit.record = 0;
    }
    if (!hits_.empty()) HitsChanged();
}

void FindAll::OnItemMoved(int from, int count, int to) {
    ShapeChanged();
    bool changed = false;
    for (FoundNode& hit : hits_) {
        if (hit.item == NoItem) continue;
        const int moved = IndexAfterMove(hit.item, from, count, to);
        changed = changed || moved != hit.item;
        hit.item = moved;
    }
    if (changed) HitsChanged();
}

void FindAll::OnItemChanged(int index) {
    bool changed = false;
    for (FoundNode& hit : hits_) {
        if (hit.item != index) continue;
        // After a rename the name mark may point at other text, so it is dropped; a code hit keeps
        // its line and mark.
        if (hit.name != tree_.Text(index) && !hit.inCode) hit.markLength = 0;  // the marked text is gone
        hit.name = tree_.Text(index);
        hit.kind = tree_.Kind(index);
        changed = true;
    }
    if (changed) HitsChanged();
}

}  // namespace quelmora
