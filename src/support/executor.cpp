/*
 * Runs jobs one after another on three kinds of serial executor: a thread of its own that starts
 * with the first job, a RunLoop, or a queue a caller drains by hand. makeSerialExecutor builds a
 * ThreadExecutor unless an ExecutorFactoryScope has set a factory. Each scope puts back the
 * factory before it, so scopes nest when they end in reverse order.
 */
#include "support/executor.h"

#include <future>

#include "support/caused_work.h"
#include "support/ending_signals.h"
#include "support/run_loop.h"

namespace tarnwick {

ThreadExecutor::ThreadExecutor(std::string label) : label_(std::move(label)) {}

// The worker returns only once the queue is empty, so jobs submitted before destruction still run
// before the join.
ThreadExecutor::~ThreadExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ThreadExecutor::submit(Job job) {
    job = CausedWork::adopt(std::move(job), CausedWork::Where::worker);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // The thread starts with the first job: an executor nothing is asked of costs no thread.
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    ready_.notify_one();
}

void ThreadExecutor::sync(Job job) {
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference holds because this call waits below until the job has run.
    submit([&] {
        job();
        done.set_value();
    });
    finished.wait();
}

void ThreadExecutor::work() {
    // A job whose stack overflows still lets the ending signal's handler put things back.
    giveThisThreadASignalStack();
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

LoopExecutor::LoopExecutor(RunLoop& loop) : loop_(loop) {}

void LoopExecutor::submit(Job job) { loop_.post(std::move(job)); }

void LoopExecutor::sync(Job job) {
    auto done = std::make_shared<bool>(false);
    loop_.post([job = std::move(job), done] {
        job();
        *done = true;
    });
    // Runs the loop's ready work on this thread until the posted job has run; a pass that runs
    // nothing ends the wait.
    while (!*done)
        if (loop_.runReady() == 0) break;
}

void ManualExecutor::submit(Job job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

void ManualExecutor::sync(Job job) {
    // Jobs queued earlier run first, so this job comes after them as it would in the queue.
    runAll();
    job();
}

size_t ManualExecutor::runAll() {
    size_t count = 0;
    while (true) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty()) return count;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs outside the lock so a job may submit more; those run and are counted in this same
        // call.
        job();
        ++count;
    }
}

size_t ManualExecutor::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

namespace {
ExecutorFactory& factory() {
    static ExecutorFactory current;
    return current;
}
}  // namespace

std::shared_ptr<SerialExecutor> makeSerialExecutor(const std::string& label) {
    if (factory()) return factory()(label);
    return std::make_shared<ThreadExecutor>(label);
}

// Moves the current factory out for the destructor to put back.
ExecutorFactoryScope::ExecutorFactoryScope(ExecutorFactory next) : previous_(std::move(factory())) {
    factory() = std::move(next);
}

ExecutorFactoryScope::~ExecutorFactoryScope() { factory() = std::move(previous_); }

}  // namespace tarnwick
