#!/bin/sh
# Runs a command beside a fresh stand-in web server and stops the server
# afterwards. The command finds the server through the environment:
#   WEBSERVER_PORT          the port that answers
#   WEBSERVER_REFUSED_PORT  a port that refuses every connection
#   WEBSERVER_REQUESTS      the folder of recorded requests (Windows form)
#   WEBSERVER_FIXTURES      the folder of the pictures sent (Windows form)
# With WEBSERVER_PICTURES=cards in the environment (the demos) the server
# shows test cards instead of plain colours.
# The server ends itself after WEBSERVER_LIFETIME seconds (300 when unset).
#
#   run_with_webserver.sh SERVER_BUILD_DIR SCRATCH_DIR COMMAND [ARG...]
set -eu
server_dir=$1
scratch=$2
shift 2

if [ ! -x "$server_dir/appliance_webserver" ]; then
  echo "run_with_webserver: no $server_dir/appliance_webserver (build the host tree first)" >&2
  exit 1
fi
mkdir -p "$scratch"
run=$(mktemp -d "$scratch/run.XXXXXX")
mkdir "$run/requests"
"$server_dir/appliance_webserver" --fixtures "$server_dir/fixtures" --port-file "$run/port" \
  --request-log "$run/requests" --lifetime "${WEBSERVER_LIFETIME:-300}" ${WEBSERVER_PICTURES:+--pictures "$WEBSERVER_PICTURES"} >/dev/null &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true; rm -rf "$run"' EXIT
trap 'exit 130' INT TERM

tries=0
while [ ! -s "$run/port" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 $server 2>/dev/null; then
    echo "run_with_webserver: the server did not start" >&2
    exit 1
  fi
  sleep 0.05
done
{ read -r port; read -r refused; } < "$run/port"

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
status=0
WEBSERVER_PORT=$port WEBSERVER_REFUSED_PORT=$refused \
WEBSERVER_REQUESTS=$(windows_path "$run/requests") \
WEBSERVER_FIXTURES=$(windows_path "$server_dir/fixtures") \
  "$@" || status=$?
exit $status
