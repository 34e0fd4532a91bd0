#!/usr/bin/env bash
# The demonstration pass; completed when the simulator lands.
set -euo pipefail
echo "The simulated pass needs the satellite simulator (tools/satsim), which is not built yet." >&2
exit 1
