#!/usr/bin/env bash
# Raw intrinsics live in the style pass's kernel files alone (each beside
# its plain reference, render/style/README.md): none in any other source.
#   kernel_files_test.sh <source root>
set -euo pipefail
cd "$1"
kernels='(_kernels\.(h|cpp)|/lanes\.h|/kernels\.h|/row_scan\.h)$'
# Still to be moved into a kernel file: the segment search's span measure,
# which the field's rewrite is replacing.
pending='/segment_search\.cpp$'
found=$(grep -rlE '_mm_|__m128|__m256|[a-z]mmintrin\.h' app cli platform render settings | grep -vE "$kernels" | grep -vE "$pending" || true)
if [[ -n $found ]]; then
  echo "raw intrinsics outside the kernel files:"
  echo "$found"
  exit 1
fi
