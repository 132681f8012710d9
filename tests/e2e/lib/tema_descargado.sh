# The steps of an app script from the main menu to the first theme's
# meditation downloaded, its panel open on "Empezar": `tema_descargado` prints
# them (for a script's heredoc), `tema_descargado dump` with a node dump once
# the themes show and once the download is done (for the places of controls).
tema_descargado() {
  local temas=MenuMeditaciones/PanelTemas panel=MenuMeditaciones/PanelMeditaciones
  local dump=
  [ "${1:-}" = dump ] && dump=$'\ndump'
  cat <<S
tap MainMenu/BtnMeditaciones
wait-for $temas/Scroll/Contenedor/Tema0 2
wait 1.5$dump
tap $temas/Scroll/Contenedor/Tema0
wait 0.5
tap $panel/BtnAccion
wait-for $panel/MenuDescarga/BtnAceptar 30
tap $panel/MenuDescarga/BtnAceptar
wait 0.3
expect-text $panel/BtnAccion/Texto Empezar$dump
S
}
