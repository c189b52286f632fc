# The real stowlet.exe from the zip on a desktop, driven as a user drives it: a fresh Wine
# prefix with the Japanese locale, Qt's windows platform, Xvfb with openbox managing the
# windows, the mouse and keys from xdotool. Every step is checked from the windows' own state:
# which window has the focus, which windows are shown and where, their titles, and pictures of
# the screen where nothing else tells (the result list). Sourced by scripts/windows.sh, whose
# helpers it uses.

# Places in the main window's client area, in pixels (its design in twips / 15).
desktop_cmd1=(65 20)       # ファイル指定
desktop_cmdstart=(161 20)  # 検索スタート
desktop_combo1=(102 85)    # the first condition's field choice
desktop_cmd2=(32 323)      # 移動先
desktop_movestart1=(105 323) # 移動スタート
desktop_movestart0=(194 323) # コピースタート
desktop_list=(243 4 382 419) # List1: left, top, width, height
desktop_row_height=15      # a result line at the windows' font

desktop_say() {
    echo "   desktop: $*"
}

desktop_shot() {
    import -window root "$desktop_work/$1.png" 2>/dev/null || true
}

desktop_fail() {
    echo "Wine desktop test FAILED: $*" >&2
    local id
    for id in $(desktop_windows); do
        echo "  window $id \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(desktop_geometry "$id")" >&2
    done
    echo "  focus $(xdotool getwindowfocus 2>/dev/null), active $(xdotool getactivewindow 2>/dev/null), main ${desktop_main:-}" >&2
    desktop_shot failed
    echo "(the screen then: $desktop_work/failed.png; stowlet.exe's output: $desktop_work/stowlet.log)" >&2
    return 1
}

# desktop_until SECONDS CMD...: runs CMD every 0.1 s until it succeeds; fails after SECONDS.
desktop_until() {
    local deadline=$(($(date +%s%N) / 1000000 + $1 * 1000))
    shift
    until "$@"; do
        [ "$(($(date +%s%N) / 1000000))" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# The shown windows of the program, one id a line.
desktop_windows() {
    xdotool search --onlyvisible --pid "$desktop_pid" 2>/dev/null || true
}

# The one shown window of the program besides the main window (the popup or a dialog).
desktop_other() {
    desktop_windows | grep -vx "$desktop_main" | head -1
}

desktop_focus_is() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

desktop_named() {
    local id
    for id in $(desktop_windows); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id" && return 0
    done
    return 1
}

# The popup is shown, has the keyboard, and is the only other window (it has no title of its
# own, so Qt gives it the program's, as it gives the message boxes).
desktop_popup_up() {
    desktop_popup=$(desktop_other)
    [ -n "$desktop_popup" ] && [ "$(desktop_windows | wc -l)" -eq 2 ] &&
        desktop_focus_is "$desktop_popup"
}

desktop_only_main() {
    [ "$(desktop_windows)" = "$desktop_main" ]
}

desktop_main_in_front() {
    desktop_only_main && desktop_focus_is "$desktop_main" &&
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$desktop_main" ]
}

# desktop_click X Y [BUTTON]: a press and release at X, Y of the main window's client area.
desktop_click() {
    xdotool mousemove --window "$desktop_main" "$1" "$2"
    sleep 0.2
    xdotool mousedown "${3:-1}"
    sleep 0.1
    xdotool mouseup "${3:-1}"
}

desktop_key() {
    xdotool key --clearmodifiers "$@"
}

desktop_geometry() {
    xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: //p'
}

# The share of dark pixels in the result list, in thousandths: 0 while it is empty.
desktop_list_ink() {
    desktop_shot list
    local X Y SCREEN WINDOW
    # The client's place as the mouse finds it; getwindowgeometry counts the frame twice.
    xdotool mousemove --window "$desktop_main" 0 0
    eval "$(xdotool getmouselocation --shell)"
    convert "$desktop_work/list.png" -crop "$((desktop_list[2] - 24))x$((desktop_list[3] - 8))+$((X + desktop_list[0] + 20))+$((Y + desktop_list[1] + 4))" \
        -colorspace gray -threshold 50% -negate -format '%[fx:int(mean*1000)]' info:
}

desktop_listed() {
    [ "$(desktop_list_ink)" -gt 5 ]
}

# desktop_dialog TITLE KEYS...: waits for the dialog with that title to have the keyboard,
# then types KEYS (xdotool type for text in a leading "text:" argument, then keys). The text
# replaces what the focused box holds.
desktop_dialog() {
    local title=$1
    shift
    desktop_until 20 desktop_named "$title" >/dev/null ||
        { desktop_fail "no dialog \"$title\""; return 1; }
    local id
    id=$(desktop_named "$title")
    desktop_until 10 desktop_focus_is "$id" ||
        { desktop_fail "the dialog \"$title\" does not have the keyboard"; return 1; }
    sleep 0.3
    if [[ ${1:-} == text:* ]]; then
        desktop_key End shift+Home BackSpace
        xdotool type --delay 40 "${1#text:}"
        shift
        sleep 0.3
    fi
    [ $# -gt 0 ] && desktop_key "$@"
    desktop_until 10 bash -c "! xdotool search --onlyvisible --pid $desktop_pid 2>/dev/null | grep -qx $id" ||
        { desktop_fail "the dialog \"$title\" stays open"; return 1; }
}

# Answers every message box with its default button (Yes or OK) until none is left; the main
# window then has the keyboard again.
desktop_answer_all() {
    local id n=0
    while desktop_until 4 bash -c "xdotool search --onlyvisible --pid $desktop_pid 2>/dev/null | grep -vqx $desktop_main"; do
        id=$(desktop_other)
        desktop_until 10 desktop_focus_is "$id" || { desktop_fail "a question without the keyboard"; return 1; }
        desktop_say "  answered \"$(xdotool getwindowname "$id")\""
        sleep 0.3
        desktop_key Return
        desktop_until 10 bash -c "! xdotool search --onlyvisible --pid $desktop_pid 2>/dev/null | grep -qx $id" ||
            { desktop_fail "a question stays open"; return 1; }
        n=$((n + 1))
    done
    desktop_answered=$n
}

# desktop_row_press ROW: a right press on result line ROW; the popup must open and still be
# open, with the keyboard, a second later.
desktop_row_press() {
    desktop_click 340 $((desktop_list[1] + 9 + $1 * desktop_row_height)) 3
    desktop_until 10 desktop_popup_up || { desktop_fail "no popup after the right press on line $(($1 + 1))"; return 1; }
    sleep 1
    desktop_popup_up || { desktop_fail "the popup of line $(($1 + 1)) did not stay"; return 1; }
}

desktop_popup_closes() {
    desktop_until 10 desktop_main_in_front || { desktop_fail "the popup did not close, or the main window has not the keyboard"; return 1; }
}

desktop_steps() {
    local app=$1 store=$2 dest=$3
    local win_store win_dest
    win_store="$(winpath "$store")"
    win_dest="$(winpath "$dest")"

    desktop_say "start"
    (cd "$app" && exec "$wine" stowlet.exe) >"$desktop_work/stowlet.log" 2>&1 &
    desktop_app=$!
    desktop_until 60 bash -c "xdotool search --onlyvisible --name '^Stowlet\$' >/dev/null 2>&1" ||
        { desktop_fail "stowlet.exe showed no window"; return 1; }
    desktop_main=$(xdotool search --onlyvisible --name '^Stowlet$' | head -1)
    desktop_pid=$(xdotool getwindowpid "$desktop_main")
    desktop_until 10 desktop_main_in_front || { desktop_fail "the main window is not active"; return 1; }
    local size
    size=$(desktop_geometry "$desktop_main")
    [ "$size" = 628x455 ] || { desktop_fail "the main window is $size, not 628x455"; return 1; }

    desktop_say "ファイル指定, a typed path under a folder with Japanese and a space"
    desktop_click "${desktop_cmd1[@]}"
    desktop_dialog "Favorite.idxファイルの指定" "text:$win_store\\favorite.idx" Return || return 1
    desktop_until 10 desktop_main_in_front || { desktop_fail "the main window has not the keyboard back"; return 1; }

    desktop_say "全て, 検索スタート"
    local ink
    ink=$(desktop_list_ink)
    [ "$ink" -eq 0 ] || { desktop_fail "the result list is not empty before the search ($ink)"; return 1; }
    desktop_click "${desktop_combo1[@]}"
    sleep 0.8
    desktop_key End Up Return
    sleep 0.5
    desktop_click "${desktop_cmdstart[@]}"
    desktop_until 20 desktop_listed || { desktop_fail "the search listed nothing"; return 1; }
    desktop_shot search

    desktop_say "the first right press opens the popup, still open a second later"
    desktop_row_press 0 || return 1
    desktop_shot popup
    desktop_say "Ctrl+F answered, J cancelled: the popup stays"
    desktop_key ctrl+f
    desktop_dialog "簡易検索" "text:Linux" Return || return 1
    desktop_until 10 desktop_popup_up || { desktop_fail "the popup lost the keyboard after the search"; return 1; }
    desktop_key j
    desktop_dialog "ジャンプ先指定" "text:3" Escape || return 1
    desktop_until 10 desktop_popup_up || { desktop_fail "the popup lost the keyboard after the jump"; return 1; }
    desktop_say "Esc"
    desktop_key Escape
    desktop_popup_closes || return 1

    desktop_say "eight right presses on different lines, each closed with Esc"
    local row
    for row in 1 2 3 4 5 6 7 8; do
        desktop_row_press "$row" || return 1
        desktop_key Escape
        desktop_popup_closes || return 1
    done

    desktop_say "a second start brings the first to the front, active"
    "$wine" notepad >/dev/null 2>&1 &
    desktop_notepad=$!
    desktop_until 30 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" != $desktop_main ]" ||
        { desktop_fail "the other program's window did not come to the front"; return 1; }
    local other
    other=$(xdotool getactivewindow)
    (cd "$app" && timeout 60 "$wine" stowlet.exe) >"$desktop_work/second.log" 2>&1 ||
        { desktop_fail "the second start did not end by itself"; return 1; }
    desktop_until 10 desktop_main_in_front ||
        { desktop_fail "the running window is not active after the second start"; return 1; }

    desktop_say "the window cannot be maximised"
    # The title bar's double click maximises what may be maximised, as the other program shows.
    local before
    before=$(desktop_geometry "$other")
    xdotool windowactivate --sync "$other" 2>/dev/null || true
    xdotool mousemove --window "$other" 60 -10 sleep 0.2 click --repeat 2 --delay 100 1
    desktop_until 10 bash -c "[ \"\$(xdotool getwindowgeometry $other | sed -n 's/.*Geometry: //p')\" != $before ]" ||
        { desktop_fail "the other program's window did not maximise: the check proves nothing"; return 1; }
    kill "$desktop_notepad" 2>/dev/null || true
    wait "$desktop_notepad" 2>/dev/null || true
    desktop_until 10 desktop_main_in_front || { desktop_fail "the main window is not active again"; return 1; }
    xdotool mousemove --window "$desktop_main" 100 -10 sleep 0.2 click --repeat 2 --delay 100 1
    sleep 1.5
    size=$(desktop_geometry "$desktop_main")
    [ "$size" = 628x455 ] || { desktop_fail "the main window became $size"; return 1; }

    desktop_say "移動先, コピースタート"
    mkdir -p "$dest/copy" "$dest/move"
    desktop_click "${desktop_cmd2[@]}"
    desktop_dialog "移動先フォルダの指定" "text:$win_dest\\copy\\favorite.idx" Return || return 1
    desktop_answer_all || return 1
    desktop_click "${desktop_movestart0[@]}"
    desktop_answer_all || return 1
    # The search lists the favorite lines whose index file is there.
    local line listed=()
    while IFS= read -r line; do
        line=${line%$'\r'}
        [ -f "$store/log/${line//\\//}" ] && listed+=("$line")
    done <"$store/favorite.idx"
    local threads=${#listed[@]}
    [ "$threads" -gt 8 ] || { desktop_fail "the sample store lists only $threads threads"; return 1; }
    [ "$(wc -l <"$dest/copy/favorite.idx" 2>/dev/null)" = "$threads" ] ||
        { desktop_fail "the copy's list does not hold $threads lines"; return 1; }
    [ "$(find "$dest/copy/log" -name '*.dat' | wc -l)" = "$threads" ] ||
        { desktop_fail "the copy did not write $threads logs"; return 1; }
    cmp -s <(printf '%s\r\n' "${listed[@]}" | sort) <(sort "$dest/copy/favorite.idx") ||
        { desktop_fail "the copy's list lines differ from the source's"; return 1; }

    desktop_say "検索スタート again, 移動先, 移動スタート with its questions answered"
    desktop_click "${desktop_cmdstart[@]}"
    sleep 3
    desktop_click "${desktop_cmd2[@]}"
    desktop_dialog "移動先フォルダの指定" "text:$win_dest\\move\\favorite.idx" Return || return 1
    desktop_answer_all || return 1
    desktop_click "${desktop_movestart1[@]}"
    desktop_answer_all || return 1
    [ "$desktop_answered" -ge 3 ] || { desktop_fail "the move asked $desktop_answered questions"; return 1; }
    [ "$(wc -l <"$dest/move/favorite.idx" 2>/dev/null)" = "$threads" ] ||
        { desktop_fail "the move's list does not hold $threads lines"; return 1; }
    [ "$(find "$dest/move/log" -name '*.dat' | wc -l)" = "$threads" ] ||
        { desktop_fail "the move did not write $threads logs"; return 1; }
    [ "$(find "$store/log" -type f | wc -l)" = 0 ] ||
        { desktop_fail "the move left files in the source"; return 1; }
    [ ! -d "$store/log/anago.bbs.example.jp" ] ||
        { desktop_fail "the move left the emptied folders"; return 1; }
    desktop_shot done
}

# Runs the steps in a fresh prefix and display of their own.
stage_desktop() {
    locate_cache
    begin desktop
    desktop_work=$build/desktop
    rm -rf "$desktop_work"
    mkdir -p "$desktop_work"
    ensure_japanese_locale
    local rc=0
    (
        export LC_ALL=ja_JP.UTF-8
        local prefix=$build/wineprefix-desktop
        wine_session "$prefix" managed
        unzip -q "$dist/stowlet-windows-x64.zip" -d "$prefix/drive_c"
        local store="$desktop_work/ログ 置き場/お気に入り"
        mkdir -p "$store"
        cp -R "$root/examples/store/." "$store/"
        start_xvfb
        start_openbox "$desktop_work"
        local rc=0
        desktop_steps "$prefix/drive_c/stowlet" "$store" "$desktop_work/移動先 テスト" || rc=$?
        [ -n "${desktop_app:-}" ] && kill "$desktop_app" 2>/dev/null
        wine_session_end
        stop_openbox
        stop_xvfb
        exit $rc
    ) || rc=$?
    [ $rc -eq 0 ] || return 1
    echo "stowlet.exe on the desktop: every step as expected (pictures in $desktop_work)"
    end
}
