// The browser's file system for the template has no disk behind it: it reports a made-up
// 2 GB of room, which would refuse every larger drawing before it is written. Saying it
// cannot tell leaves the room to whatever the page writes the drawing to.
#include <cerrno>

extern "C" long __syscall_statfs64(long, long, long) {
    return -ENOSYS;
}
