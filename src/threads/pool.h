// The process's threads beside the command thread: thread 0 runs one job on its own while the
// thread that started it goes on (the main search), threads 1..helpers() run one shared job
// beside whoever started it (a search's helpers, threaded perft). They sleep on condition
// variables between jobs and live until the pool is resized or released. The pool knows nothing
// of what its jobs do; only one thread at a time starts jobs of each kind, and it waits for each
// before the next of its kind.
#pragma once

// Helper threads the pool may hold.
constexpr int POOL_HELPERS_MAX = 255;

// A job: a reference to a callable taking the thread's index (a lambda, say), neither copied nor
// allocated. The callable must outlive the job's run.
class PoolJob {
 public:
  PoolJob() = default;
  template <class F>
  explicit PoolJob(const F& f) : object_(&f), call_(&invoke<F>) {}
  void operator()(int index) const { call_(object_, index); }

 private:
  template <class F>
  static void invoke(const void* f, int index) {
    (*static_cast<const F*>(f))(index);
  }
  const void* object_ = nullptr;
  void (*call_)(const void*, int) = nullptr;
};

// Makes the helpers `helpers` threads (0..POOL_HELPERS_MAX), joining the old ones first; nothing
// happens when there are already that many. No helper job may run. Returns false when the
// threads could not be had; the pool then holds as many as could be started.
bool pool_resize_helpers(int helpers);
int pool_helpers();

// Runs job(i) once on every helper, i = 1..pool_helpers(), and returns at once.
void pool_start_helpers(PoolJob job);
// Waits until every helper has returned from the job started last.
void pool_wait_helpers();

// Runs job(0) on thread 0 (made at the first start) once its last job has ended, and returns at
// once. False when the thread could not be had; the job then does not run.
bool pool_start_main(PoolJob job);
// Waits until thread 0 has returned from its job; true when it was running one.
bool pool_wait_main();
// Thread 0 runs a job now.
bool pool_main_busy();

// Joins every thread (the end of the program, or of a test); a later start makes them again.
void pool_release();
