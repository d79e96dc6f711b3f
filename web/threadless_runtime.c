/* The engine's build without threads links SDL as built for threads (the library holds no thread-local data, and
 * its atomic operations work on memory that is not shared). Its thread code asks for the scheduling functions
 * below, which the runtime without threads leaves out; no SDL thread can start there (creating a thread fails), so
 * they are never reached, and they fail as a system without scheduling control would. */
#include <errno.h>
#include <pthread.h>
#include <sched.h>

int pthread_getschedparam( pthread_t thread, int* policy, struct sched_param* parameter )
{
    (void)thread;
    (void)policy;
    (void)parameter;
    return ENOSYS;
}

int pthread_setschedparam( pthread_t thread, int policy, const struct sched_param* parameter )
{
    (void)thread;
    (void)policy;
    (void)parameter;
    return ENOSYS;
}

int sched_get_priority_max( int policy )
{
    (void)policy;
    errno = ENOSYS;
    return -1;
}

int sched_get_priority_min( int policy )
{
    (void)policy;
    errno = ENOSYS;
    return -1;
}
