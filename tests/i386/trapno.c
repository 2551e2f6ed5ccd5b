/* Preloaded into the i386 root's 32-bit Wine, and so into every process it starts: gives
 * Wine's fault handler the trap number that QEMU's user-mode emulation leaves out.
 *
 * QEMU delivers a guest's page fault as SIGSEGV with trap number -1 in the signal context
 * (its error code is right). Wine takes the trap number, not the signal, for the kind of
 * fault, so it calls every page fault an illegal instruction: a fault Wine means to handle
 * (a thread's stack growing into its guard page, a write watch, a pointer probed under an
 * exception handler) then kills the process, and a crash is reported as the wrong kind.
 * A SIGSEGV with no trap number is a page fault, so that is what it is made.
 *
 * Built without the C library, like the tests' fixed clock: the host has no 32-bit one. */

#define SIGSEGV 11
#define SA_SIGINFO 4
#define TRAP_PAGE_FAULT 14

/* The i386 ucontext_t up to the registers: flags, link, stack, then gregs[]. */
enum { REG_TRAPNO = 12 };
struct ucontext_head {
    unsigned long flags;
    void* link;
    void* stack[3];
    long gregs[19];
};

typedef void (*handler_t)(int, void*, void*);

/* glibc's struct sigaction on i386. */
struct sigaction {
    handler_t handler;
    unsigned long mask[32];
    int flags;
    void (*restorer)(void);
};

extern int __sigaction(int signal, const struct sigaction* act, struct sigaction* old);

static handler_t wine_handler;

static void fix_trap(int signal, void* info, void* context)
{
    struct ucontext_head* uc = context;
    if (uc->gregs[REG_TRAPNO] == -1)
        uc->gregs[REG_TRAPNO] = TRAP_PAGE_FAULT;
    wine_handler(signal, info, context);
}

int sigaction(int signal, const struct sigaction* act, struct sigaction* old)
{
    const handler_t before = wine_handler;
    int result;
    if (signal == SIGSEGV && act && (act->flags & SA_SIGINFO) && (unsigned long)act->handler > 1) {
        struct sigaction wrapped = *act;
        wrapped.handler = fix_trap;
        result = __sigaction(signal, &wrapped, old);
        if (result == 0)
            wine_handler = act->handler;
    } else {
        result = __sigaction(signal, act, old);
    }
    if (result == 0 && old && signal == SIGSEGV && old->handler == fix_trap)
        old->handler = before;
    return result;
}
