"""The browser's processes: the processor time they use, and the cores they run on."""
import contextlib
import os


def processes(root):
    """Process root and all its descendants: {pid: processor seconds used so far}."""
    children, used = {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # gone meanwhile
        children.setdefault(int(fields[1]), []).append(int(pid))
        used[int(pid)] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    tree, todo = {}, [root]
    while todo:
        pid = todo.pop()
        tree[pid] = used.get(pid, 0)
        todo += children.get(pid, [])
    return tree


def cpu_seconds(root):
    """The processor time used so far by process root and its descendants."""
    return sum(processes(root).values())


def set_affinity(root, cores):
    """Runs every thread of process root and its descendants on cores only, as the
    threads and processes they start will."""
    for pid in processes(root):
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for thread in threads:
            try:
                os.sched_setaffinity(int(thread), cores)
            except OSError:
                pass  # ended meanwhile


@contextlib.contextmanager
def pinned(browser, count):
    """The browser's processes on `count` of the cores this process may use, for the
    block's length; then on all of those again. Yields the cores."""
    own = sorted(os.sched_getaffinity(0))
    cores = set(own[:count])
    for _ in range(2):  # and the threads started while the first pass ran
        set_affinity(browser.pid, cores)
    try:
        yield cores
    finally:
        set_affinity(browser.pid, set(own))
