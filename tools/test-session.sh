# Sourced by the tools: one X server and one Wine server for a whole test run (or one run of
# vantor), ended by vantor_session_stop. Every Wine run of a prefix must use the same X server,
# and a kept-alive Wine server with a program holding the desktop saves about a second per run.
# Needs tools/wine-env.sh sourced and the desktop holder built ($1 of vantor_session_start).
#
# Each session runs on a private copy of the prepared prefix (about 2 s to make), so its Wine
# server is its own: ending it never ends the programs of another test run on the same machine.
# VANTOR_PRIVATE_PREFIX=0 uses the prefix itself, for a caller that owns it alone.

vantor_session_start() {
    local holder="$1"
    if [ "${VANTOR_PRIVATE_PREFIX:-1}" = 1 ]; then
        VANTOR_SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vantor-session.XXXXXX")" || return 1
        if ! cp -a "$WINEPREFIX" "$VANTOR_SESSION_DIR/prefix"; then
            echo "test-session: cannot copy the Wine prefix $WINEPREFIX" >&2
            rm -rf "$VANTOR_SESSION_DIR"
            return 1
        fi
        export VANTOR_WINEPREFIX="$VANTOR_SESSION_DIR/prefix"
        export WINEPREFIX="$VANTOR_WINEPREFIX"
    else
        # A Wine server left from another X server would break device creation here.
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi

    if [ -z "${DISPLAY:-}" ] || [ "${VANTOR_OWN_DISPLAY:-1}" = 1 ]; then
        local display_file
        display_file="$(mktemp)"
        Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display_file" \
            >/dev/null 2>&1 &
        VANTOR_XVFB_PID=$!
        local tries=0
        until [ -s "$display_file" ]; do
            sleep 0.05
            tries=$((tries + 1))
            if [ $tries -gt 200 ] || ! kill -0 "$VANTOR_XVFB_PID" 2>/dev/null; then
                echo "test-session: Xvfb did not start" >&2
                rm -f "$display_file"
                return 1
            fi
        done
        export DISPLAY=":$(tr -d '\n' <"$display_file")"
        rm -f "$display_file"
    fi

    wineserver -p
    if [ -n "$holder" ] && [ -f "$holder" ]; then
        wine "$holder" </dev/null >/dev/null 2>&1 &
        VANTOR_HOLDER_PID=$!
    fi
}

vantor_session_stop() {
    [ -n "${VANTOR_HOLDER_PID:-}" ] && kill "$VANTOR_HOLDER_PID" 2>/dev/null
    # Only this session's server: the private prefix's, or the prefix the caller owns.
    wineserver -k >/dev/null 2>&1 || true
    [ -n "${VANTOR_XVFB_PID:-}" ] && kill "$VANTOR_XVFB_PID" 2>/dev/null
    if [ -n "${VANTOR_SESSION_DIR:-}" ]; then
        wineserver -w >/dev/null 2>&1 || true
        rm -rf "$VANTOR_SESSION_DIR"
    fi
    VANTOR_HOLDER_PID=
    VANTOR_XVFB_PID=
    VANTOR_SESSION_DIR=
    return 0
}
