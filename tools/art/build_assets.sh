#!/bin/sh
# Regenerates every picture and sound of the game from the sources in this repository:
#   1. rasterises assets/art/*.svg at 2, 3 and 4 pixels per point,
#   2. packs each density's frames into the five sprite sheets: assets/images/ (2),
#      assets/images-3x/ and assets/images-4x/, with the same file and frame names,
#   3. synthesises the sounds into assets/sounds/,
#   4. draws docs/contact-sheet.png, every frame with its name.
# The same sources give the same bytes. Build files go to $ART_BUILD_DIR (default build-art).
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ART_BUILD_DIR:-$root/build-art}
frames=$build/art-frames
# Pixels per point of each set of sheets, and the folder it goes to.
densities="2 3 4"
sheet_folder() {
    if [ "$1" = 2 ]; then echo "$root/assets/images"; else echo "$root/assets/images-${1}x"; fi
}
waves=$build/art-waves

# Every frame the game asks for; the build stops when one has no source.
required_frames="main_box_0 main_box_1 main_box_2 main_box_3 main_box_4 main_box_5
main_star main_arrow TAP help_en help_jp main_header_btn_turn main_misslife_board
main_misslife_btn main_pause main_pause_resume main_pause_restart
select_back select_back_1 select_bigstar_1 select_bigstar_2 select_frame
select_header_btn_life select_header_btn_setting select_header_frame select_life_on
select_life_off select_play select_setting_twitter select_setting_sounds
select_setting_moreapps select_stage_locked select_stage_unlocked select_stage_pin
select_star_1 select_star_2 select_star_3 select_stick setting_gamecenter
stage_setting_board ending_back ending_bg_3 ending_btn_back ending_frame
ending_frame_life ending_header ending_header_fail ending_level ending_next_txt ending_retry
ending_retry_txt InApps_board Inapps_btn_heart
main_region_1 main_region_2 main_region_3 main_region_4 main_region_5 select_setting_sounds_off
select_play_jp ending_next_txt_jp ending_retry_txt_jp ending_btn_back_jp select_setting_twitter_jp
select_setting_sounds_jp select_setting_sounds_off_jp select_setting_moreapps_jp setting_gamecenter_jp
main_pause_resume_jp main_pause_restart_jp TAP_jp select_bestline select_bestline_jp"

sheet_of() {
    case $1 in
        ending_*) echo ending_image ;;
        InApps_* | Inapps_*) echo inapp_image ;;
        setting_* | stage_setting_*) echo setting_image ;;
        select_*) echo select_image ;;
        *) echo main_image ;;
    esac
}

build_packer() {
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" >/dev/null
    fi
    cmake --build "$build" --target sheetpack >/dev/null
}

check_sources() {
    for name in $required_frames; do
        if [ ! -f "$root/assets/art/$name.svg" ]; then
            echo "build_assets: missing assets/art/$name.svg" >&2
            exit 1
        fi
    done
}

rasterise() {
    density=$1
    rm -rf "$frames/$density"
    mkdir -p "$frames/$density"
    for svg in "$root"/assets/art/*.svg; do
        name=$(basename "$svg" .svg)
        rsvg-convert --zoom "$density" --format png --output "$frames/$density/$name.png" "$svg"
    done
}

pack_sheets() {
    density=$1
    folder=$(sheet_folder "$density")
    mkdir -p "$folder"
    for sheet in ending_image inapp_image setting_image main_image select_image; do
        list=""
        for png in "$frames/$density"/*.png; do
            name=$(basename "$png" .png)
            if [ "$(sheet_of "$name")" = "$sheet" ]; then
                list="$list $png"
            fi
        done
        # shellcheck disable=SC2086 # the list is a plain space-separated list of paths
        "$build/tools/art/sheetpack" --pixels-per-point "$density" "$sheet" "$folder" $list
        # The same pixels in fewer bytes: a phone's browser downloads them.
        optipng -quiet -o2 -strip all "$folder/$sheet.png"
    done
}

make_sounds() {
    rm -rf "$waves"
    mkdir -p "$waves"
    python3 "$root/tools/art/synth_sounds.py" "$waves"
    cp "$waves/main_se_tap.wav" "$root/assets/sounds/main_se_tap.wav"
    for name in main_se_bgm main_se_btn main_se_miss main_se_clear main_se_game_miss main_se_star; do
        lame --quiet --noreplaygain --cbr -b 128 -q 2 -m m \
            "$waves/$name.wav" "$root/assets/sounds/$name.mp3"
    done
}

build_packer
check_sources
for density in $densities; do
    rasterise "$density"
    pack_sheets "$density"
done
make_sounds
"$root/tools/art/contact_sheet.sh" "$frames/2" "$root/docs/contact-sheet.png"
