// Helper threads that work beside the thread that starts a job: they sleep on a condition
// variable between jobs and live until the pool is resized or released. Only one thread (the
// command thread, or the search it started) starts jobs, and it waits for each before the next.
#pragma once

// Helper threads the pool may hold.
constexpr int WORKERS_MAX = 255;

// Makes the pool `helpers` threads (0..WORKERS_MAX), joining the old ones first; nothing
// happens when it already has that many. No job may run. Returns false when the threads could
// not be had; the pool then holds as many as could be started.
bool workers_resize(int helpers);
int workers_count();

// Runs job(index, arg) once on every helper, index 1..workers_count(), and returns at once.
void workers_start(void (*job)(int index, void* arg), void* arg);
// Waits until every helper has returned from the job started last.
void workers_wait();

// Joins every helper (the end of the program).
void workers_release();
