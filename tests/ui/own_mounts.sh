#!/bin/sh
# Runs a test in a mount namespace of its own, so that what it mounts is seen by nobody else.
# Without the rights for one, the test runs as it is and skips what needs it.
if [ "$(id -u)" -eq 0 ]; then
    exec unshare --mount --propagation private "$@"
fi
if unshare --map-root-user --mount true 2>/dev/null; then
    exec unshare --map-root-user --mount --propagation private "$@"
fi
exec "$@"
