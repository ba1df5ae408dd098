/*
 * Runs coroutines as chains of frames, each with a record in a slot pool, and decides when a frame
 * is resumed or destroyed. Start runs a sequence at once; at a wait the awaiter calls BeginWait,
 * then queues the slot and its generation, and Tick resumes it from that queue. An awaited
 * sequence gets a record linked to its parent's, and Finish passes control back along that link.
 * Stopping destroys a suspended chain directly, but only flags a running one. SetClock must
 * precede Tick in each frame, because due times and the same-frame check both depend on it.
 */
#include "platform/Scheduler.h"

#include "platform/Component.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

Scheduler* g_current = nullptr;

// The standard heap functions keep the greatest element in front, so this reversed comparison puts
// the earliest due time there. Equal times fall back to push order: of two timers due at 2.0 with
// orders 5 and 7, 5 resumes first.
bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

// Size-class free lists for coroutine frames (main thread only). Under AddressSanitizer frames go
// straight to the heap so that use-after-free stays visible.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
// The link is stored inside the unused block itself, so a free list needs no memory of its own.
struct FreeNode {
    FreeNode* next;
};
FreeNode* g_free[kClasses] = {};

}  // namespace

// --- frames -------------------------------------------------------------------------------------

void* Sequence::promise_type::operator new(std::size_t size) {
    // Rounds up to whole 64-byte classes: a 100-byte frame gives c = 2 and takes a 128-byte block.
    // From c = 32, that is above 1984 bytes, the heap serves the frame. operator delete must
    // repeat the same arithmetic and test, or a block would land in the wrong list.
    std::size_t c = (size + kClassBytes - 1) / kClassBytes;
    if (!kPoolFrames || c >= kClasses) return ::operator new(size);
    if (FreeNode* n = g_free[c]) {
        g_free[c] = n->next;
        return n;
    }
    return ::operator new(c* kClassBytes);
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t c = (size + kClassBytes - 1) / kClassBytes;
    if (!kPoolFrames || c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = g_free[c];
    g_free[c] = n;
}

// Every way of destroying a started frame ends here, which keeps records and frames in step. A
// sequence that was never started has no scheduler and nothing to release.
Sequence::promise_type::~promise_type() {
    if (scheduler && slot) scheduler->Release(slot);
}

void Sequence::promise_type::unhandled_exception() noexcept {
    Log::Error("A timed sequence threw an exception; the game cannot continue safely.");
    std::abort();
}

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    return h.promise().scheduler->Finish(h.promise().slot);
}

void Sequence::Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
    Scheduler* s = parent.promise().scheduler;
    Handle child = handle_;  // this awaitable keeps owning the child frame
    // On false the parent frame is already destroyed, and this awaitable with it, so no member may
    // be touched afterwards. Otherwise returning the child's handle makes it run at once in the
    // parent's place.
    if (!s->BeginWait(parent.promise().slot)) return std::noop_coroutine();
    return s->AttachChild(parent.promise().slot, child);
}

void Sequence::await_resume() noexcept {
    // The child has finished; destroying this awaitable (end of the co_await expression) frees it.
}

bool SequenceHandle::IsRunning() const {
    Scheduler* s = Scheduler::Current();
    return s && s->IsRunning(*this);
}

void SequenceHandle::Stop() {
    if (Scheduler* s = Scheduler::Current()) s->Stop(*this);
}

// --- awaiters -----------------------------------------------------------------------------------

bool SequenceAwaiterBase::BeginWait(Sequence::Handle h) {
    return h.promise().scheduler->BeginWait(h.promise().slot);
}

void SequenceAwaiterBase::EndWait(Sequence::Handle h) { h.promise().scheduler->EndWait(h.promise().slot); }

// BeginWait may destroy the frame that holds this awaiter, so `seconds` is read only after it
// returned true. The other waits follow the same order.
void WaitSeconds::await_suspend(Sequence::Handle h) const {
    if (SequenceAwaiterBase::BeginWait(h)) h.promise().scheduler->WaitScaled(h.promise().slot, seconds);
}
void WaitSeconds::await_resume() const noexcept {}

void WaitRealtime::await_suspend(Sequence::Handle h) const {
    if (SequenceAwaiterBase::BeginWait(h)) h.promise().scheduler->WaitReal(h.promise().slot, seconds);
}
void WaitRealtime::await_resume() const noexcept {}

void NextFrame::await_suspend(Sequence::Handle h) const {
    if (SequenceAwaiterBase::BeginWait(h)) h.promise().scheduler->WaitFrame(h.promise().slot);
}
void NextFrame::await_resume() const noexcept {}

void WaitUntil::await_suspend(Sequence::Handle h) {
    if (SequenceAwaiterBase::BeginWait(h))
        h.promise().scheduler->WaitPredicate(h.promise().slot, std::move(predicate));
}
void WaitUntil::await_resume() const noexcept {}

// --- scheduler ----------------------------------------------------------------------------------

namespace {
constexpr std::size_t kReservedWaits = 64;
}  // namespace

Scheduler::Scheduler() : previous_(g_current) {
    records_.Allocate();  // slot 0, never freed
    // Room for the waits of a busy scene up front: a wait that comes at a new peak (a retry's timer
    // while a dropped one has not fallen due) then takes no heap in the middle of a frame.
    for (auto* list : {&scaledTimers_, &realTimers_, &deferredTimers_}) list->reserve(kReservedWaits);
    for (auto* list : {&frameWaiters_, &pollWaiters_, &scratch_}) list->reserve(kReservedWaits);
    g_current = this;
}

Scheduler::~Scheduler() {
    // Only roots are destroyed, since each takes its awaited children along; liveness is tested
    // per slot because those children free their own records.
    for (std::uint32_t i = 1; i < records_.SlotCount(); ++i)
        if (records_.IsLive(i) && records_[i].parent == 0) DestroyRoot(i);
    if (g_current == this) g_current = previous_;
}

Scheduler* Scheduler::Current() { return g_current; }

std::uint32_t Scheduler::Allocate(Component* owner, Sequence::Handle h, std::uint32_t parent) {
    const std::uint32_t slot = records_.Allocate();
    Record& r = records_[slot];
    r.handle = h;
    r.owner = owner;
    r.parent = parent;
    h.promise().scheduler = this;
    h.promise().slot = slot;
    return slot;
}

SequenceHandle Scheduler::Start(Component* owner, Sequence sequence) {
    Sequence::Handle h = sequence.Release();
    if (!h) return {};
    std::uint32_t slot = Allocate(owner, h, 0);
    // Read before resuming: if the sequence finishes without waiting, its slot is freed and the
    // generation moves on, say from 1 to 2, so the returned handle correctly reads as not running.
    std::uint32_t generation = records_.Generation(slot);
    // Listed before the first resume, so that a StopAll during the synchronous part already finds
    // it.
    if (owner) owner->sequences_.push_back(slot);
    h.resume();  // the synchronous part; the frame may be gone afterwards
    return SequenceHandle(slot, generation);
}

void Scheduler::Release(std::uint32_t slot) {
    if (!records_.IsLive(slot)) return;
    const Record& r = records_[slot];
    // Owners list only root sequences; a child is reached through its root.
    if (r.parent == 0 && r.owner) std::erase(r.owner->sequences_, slot);
    if (r.parent) records_[r.parent].child = 0;
    records_.Free(slot);  // drops the handle, owner and predicate
}

bool Scheduler::IsRunning(SequenceHandle h) const { return h.Slot() != 0 && Valid(h.Slot(), h.Generation()); }

std::uint32_t Scheduler::RootOf(std::uint32_t slot) const {
    while (records_[slot].parent) slot = records_[slot].parent;
    return slot;
}

// A parent counts as suspended while its child runs, so only the deepest child tells whether the
// chain is executing. Destroying a chain that is executing would pull the frame from under running
// code.
bool Scheduler::ChainSuspended(std::uint32_t root) const {
    std::uint32_t s = root;
    while (records_[s].child) s = records_[s].child;
    return records_[s].suspended;
}

void Scheduler::DestroyRoot(std::uint32_t root) {
    // Destroying the root frame destroys the awaited children with it (they are its locals).
    Sequence::Handle h = records_[root].handle;
    h.destroy();
}

void Scheduler::Stop(SequenceHandle handle) {
    if (!IsRunning(handle)) return;
    std::uint32_t root = RootOf(handle.Slot());
    if (ChainSuspended(root)) DestroyRoot(root);
    else records_[root].cancelled = true;  // it is running: it ends at its next wait
}

void Scheduler::StopAll(Component* owner) {
    if (owner->sequences_.empty()) return;
    // Copy: destroying frames edits the owner's list. The copy's storage is reused, so that
    // deactivating a pooled object costs no allocation.
    std::vector<std::uint32_t> roots = std::move(stopping_);
    roots.assign(owner->sequences_.begin(), owner->sequences_.end());
    for (std::uint32_t slot : roots) {
        // Destroying an earlier frame can run destructors that end other sequences, so a copied
        // slot may by now be free or belong to another owner.
        if (!records_.IsLive(slot) || records_[slot].owner != owner) continue;
        if (ChainSuspended(slot)) DestroyRoot(slot);
        else records_[slot].cancelled = true;
    }
    roots.clear();
    // A nested StopAll may have left its own buffer here; the larger of the two is kept.
    if (roots.capacity() > stopping_.capacity()) stopping_ = std::move(roots);
}

// Marks the slot suspended and stamps the frame it began waiting in. If the root was cancelled
// meanwhile, the whole chain is destroyed here and the caller must not touch the frame again.
bool Scheduler::BeginWait(std::uint32_t slot) {
    std::uint32_t root = RootOf(slot);
    if (records_[root].cancelled) {
        records_[slot].suspended = true;
        DestroyRoot(root);
        return false;
    }
    records_[slot].suspended = true;
    records_[slot].waitFrame = frame_;
    return true;
}

void Scheduler::EndWait(std::uint32_t slot) { records_[slot].suspended = false; }

void Scheduler::PushTimer(std::vector<Timer>& heap, double due, std::uint32_t slot) {
    heap.push_back({due, timerOrder_++, slot, records_.Generation(slot)});
    std::push_heap(heap.begin(), heap.end(), [](const Timer& a, const Timer& b) { return Later(a, b); });
}

// Due times count from the clock set for this frame, not from the moment of the call: at 12.5, a
// 0.5 s wait is due at 13.0 wherever in the frame it began.
void Scheduler::WaitScaled(std::uint32_t slot, float seconds) {
    PushTimer(scaledTimers_, scaledNow_ + seconds, slot);
}
void Scheduler::WaitReal(std::uint32_t slot, float seconds) {
    PushTimer(realTimers_, realNow_ + seconds, slot);
}
void Scheduler::WaitFrame(std::uint32_t slot) { frameWaiters_.push_back({slot, records_.Generation(slot)}); }

void Scheduler::WaitPredicate(std::uint32_t slot, std::function<bool()> predicate) {
    records_[slot].predicate = std::move(predicate);
    pollWaiters_.push_back({slot, records_.Generation(slot)});
}

std::coroutine_handle<> Scheduler::AttachChild(std::uint32_t parentSlot, Sequence::Handle child) {
    // Allocating can move the records, so the parent is looked up again by slot afterwards.
    std::uint32_t slot = Allocate(records_[parentSlot].owner, child, parentSlot);
    records_[parentSlot].child = slot;
    return child;
}

std::coroutine_handle<> Scheduler::Finish(std::uint32_t slot) {
    Record& r = records_[slot];
    r.suspended = true;
    if (r.parent == 0) {
        // Runs the promise's destructor, which frees this record; `r` must not be used after it.
        r.handle.destroy();
        return std::noop_coroutine();
    }
    std::uint32_t parent = r.parent;
    std::uint32_t root = RootOf(slot);
    // The cancel flag sits on the root alone, so a child that ends without another wait has to
    // check it here before its parent continues.
    if (records_[root].cancelled) {
        DestroyRoot(root);
        return std::noop_coroutine();
    }
    records_[parent].child = 0;
    records_[parent].suspended = false;
    return records_[parent].handle;  // the parent's co_await returns; it then frees this frame
}

void Scheduler::Resume(std::uint32_t slot) {
    records_[slot].suspended = false;
    records_[slot].handle.resume();
}

void Scheduler::DrainTimers(std::vector<Timer>& heap, double now) {
    auto later = [](const Timer& a, const Timer& b) { return Later(a, b); };
    deferredTimers_.clear();
    while (!heap.empty() && heap.front().due <= now) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Timer t = heap.back();
        heap.pop_back();
        // Stopping a sequence leaves its queue entries behind; the generation check drops them
        // here, even if the slot has been reused.
        if (!Valid(t.slot, t.generation)) continue;
        // Set aside rather than pushed back at once, because an entry already due would return to
        // the front and the loop would never end. A 0 s wait begun in frame 10 is put off in frame
        // 10 and resumed in 11.
        if (records_[t.slot].waitFrame >= frame_) {  // began waiting this frame: not before the next
            deferredTimers_.push_back(t);
            continue;
        }
        Resume(t.slot);
    }
    for (const Timer& t : deferredTimers_) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), later);
    }
}

void Scheduler::Tick() {
    // Most frames no timer is due.
    if (!scaledTimers_.empty() && scaledTimers_.front().due <= scaledNow_)
        DrainTimers(scaledTimers_, scaledNow_);
    if (!realTimers_.empty() && realTimers_.front().due <= realNow_) DrainTimers(realTimers_, realNow_);

    scratch_.clear();
    // Resumed sequences may wait again and append to the member list, so the loop walks a
    // swapped-out one. The swap also lets the lists reuse each other's storage.
    std::swap(scratch_, frameWaiters_);
    for (const Waiter& w : scratch_) {
        if (!Valid(w.slot, w.generation)) continue;
        if (records_[w.slot].waitFrame >= frame_) frameWaiters_.push_back(w);
        else Resume(w.slot);
    }

    scratch_.clear();
    std::swap(scratch_, pollWaiters_);
    for (const Waiter& w : scratch_) {
        if (!Valid(w.slot, w.generation)) continue;
        if (records_[w.slot].waitFrame >= frame_) {
            pollWaiters_.push_back(w);
            continue;
        }
        // The predicate may start or stop sequences (and so move the records): call a local copy.
        std::function<bool()> predicate = std::move(records_[w.slot].predicate);
        bool ready = predicate();
        // The predicate may have stopped its own sequence, in which case there is no record left
        // to store it in.
        if (!Valid(w.slot, w.generation)) continue;
        if (!ready) {
            records_[w.slot].predicate = std::move(predicate);
            pollWaiters_.push_back(w);
            continue;
        }
        Resume(w.slot);
    }
}
