#include "app/PagePane.h"

#include <unistd.h>

#include <utility>

#include "store/LibraryFiles.h"

namespace quelmora {

PagePane::PagePane(std::string pageFilePath, PageContent pageContent, PageView& view)
    : pageFilePath_(std::move(pageFilePath)), pageContent_(std::move(pageContent)), view_(view) {}

PagePane::~PagePane() {
    Stop();
}

void PagePane::ShowPage(std::string code) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        waiting_ = std::move(code);
        ++handedOver_;
        if (!thread_.joinable()) thread_ = std::thread([this] { RenderPages(); });
    }
    wake_.notify_one();
}

void PagePane::ShowNewPage(std::string code) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
    }
    view_.PageComing(code);
    ShowPage(std::move(code));
}

void PagePane::RenderPages() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
        if (stopping_) break;
        std::string code = std::move(*waiting_);
        waiting_.reset();
        const std::uint64_t taken = handedOver_;
        lock.unlock();
        // Not synced: the page is made again from the text pane at every change, so a write that fails leaves the
        // view on the last page until the next one.
        (void)ReplaceFile(pageFilePath_, pageContent_(code), Durability::Unsynced);
        lock.lock();
        written_ = taken;
        idle_.notify_all();
        // A newer text is already waiting: the view hears of the file once that one is in it.
        if (waiting_.has_value() || stopping_) continue;
        QMetaObject::invokeMethod(
            &receiver_, [this, taken] { TellView(taken); }, Qt::QueuedConnection);
    }
}

void PagePane::TellView(std::uint64_t written) {
    {
        std::lock_guard lock(mutex_);
        // A newer text came while this notice was on its way: the file is about to hold that one's page, and the
        // view hears of it then. Loading the file now could show the page of a node no longer selected.
        if (written != handedOver_ || stopping_) return;
    }
    view_.PageFileChanged(pageFilePath_);
}

void PagePane::WaitUntilWritten() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return written_ == handedOver_ || stopping_; });
}

void PagePane::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.reset();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    written_ = handedOver_;  // what was still waiting is dropped
}

void PagePane::DeletePageFile() {
    // A page still being written would bring the file back.
    Stop();
    ::unlink(pageFilePath_.c_str());
}

}  // namespace quelmora
