#!/usr/bin/env bash
# The core tests natively under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "$0")/native-env.sh"
bash "$ORV_ROOT/scripts/native-build.sh" sanitize
# The tests also look for stack frames used after their return (too slow for fuzzing).
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_stack_use_after_return=1"
cd "$ORV_NATIVE_BUILD"
ctest --output-on-failure -j"${ORV_TEST_JOBS:-$(nproc)}" -L core "$@"
