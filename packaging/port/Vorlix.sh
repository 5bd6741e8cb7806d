#!/bin/bash
# Vorlix on a handheld, started from the firmware's Ports menu through PortMaster.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}

if [ -d "/opt/system/Tools/PortMaster/" ]; then
  controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
  controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder="$XDG_DATA_HOME/PortMaster"
else
  controlfolder="/roms/ports/PortMaster"
fi

source $controlfolder/control.txt
[ -f "${controlfolder}/mod_${CFW_NAME}.txt" ] && source "${controlfolder}/mod_${CFW_NAME}.txt"
get_controls

GAMEDIR="/$directory/ports/vorlix"
cd "$GAMEDIR"
> "$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

# sdl12-compat and SDL_ttf come with the port; SDL 2 and everything under it are the
# firmware's.
export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH}:$LD_LIBRARY_PATH"
# The game draws a 320x240 display, enlarged to the panel with crisp (nearest) pixels
# through SDL 2's GLES renderer: the desktop GL one, which SDL 2 tries first, shows a black
# screen on KMS/DRM.
export SDL12COMPAT_SCALE_METHOD=nearest
export SDL_RENDER_DRIVER=opengles2

# The pointer comes from gptokeyb: the left stick, or the d-pad on devices without one.
# Its speed follows the screen's width, so that a board cell takes about as many presses
# on every panel.
if [ "${ANALOG_STICKS:-0}" -gt 0 ]; then
  mapping=vorlix.stick.gptk
else
  mapping=vorlix.dpad.gptk
fi
width=${DISPLAY_WIDTH:-640}
step=$((width / 200)); [ "$step" -ge 1 ] || step=1
scale=$((width / 160)); [ "$scale" -ge 1 ] || scale=1
sed -e "s/^dpad_mouse_step = .*/dpad_mouse_step = $step/" \
    -e "s/^deadzone_scale = .*/deadzone_scale = $scale/" \
    "$GAMEDIR/$mapping" > "$GAMEDIR/vorlix.gptk"

$ESUDO chmod +x "$GAMEDIR/vorlix"
$GPTOKEYB "vorlix" -c "$GAMEDIR/vorlix.gptk" &
pm_platform_helper "$GAMEDIR/vorlix"
./vorlix

pm_finish
