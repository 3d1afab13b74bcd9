# bash completion for titlora-render: its options, the files they take, and
# for --set the "SECTION/KEY=" of every setting, as --print-settings lists
# them.

_titlora_render() {
  local cur prev words cword
  _init_completion -n =: || return

  case $prev in
    --jobs)
      _filedir
      return
      ;;
    --settings)
      _filedir ini
      return
      ;;
    --mask)
      _filedir '@(bmp|png|jpg|jpeg|gif|ppm|pgm|pbm|ico)'
      return
      ;;
    -o | --output)
      _filedir '@(bmp|png)'
      return
      ;;
    --strip)
      COMPREPLY=($(compgen -W 'auto' -- "$cur"))
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W 'png bmp' -- "$cur"))
      return
      ;;
    --preset)
      # Names hold spaces: one candidate a line, escaped as for --set.
      local name word=${cur#[\"\']}
      COMPREPLY=()
      while IFS= read -r name; do
        [[ ${name,,} == "${word,,}"* ]] && COMPREPLY+=("$name")
      done < <("${words[0]}" --list-presets 2>/dev/null)
      [[ $cur == [\"\']* ]] || COMPREPLY=("${COMPREPLY[@]// /\\ }")
      return
      ;;
    --text | --swatch | --mask-scale | --scale | --threads | -j | --serve | --queue | --request-timeout | \
      --read-timeout | --idle-timeout | --max-connections | --max-age)
      return
      ;;
    --set)
      # Keys hold spaces ("Font Params/Text="): one candidate a line, with
      # the spaces escaped unless the user has opened a quote.
      local line section= word=${cur#[\"\']} key
      word=${word//\\/}
      local -a keys=()
      while IFS= read -r line; do
        case $line in
          \[*\]) section=${line:1:${#line}-2} ;;
          *=*) keys+=("$section/${line%%=*}=") ;;
        esac
      done < <("${words[0]}" --print-settings 2>/dev/null)
      COMPREPLY=()
      for key in "${keys[@]}"; do
        [[ $key == "$word"* ]] && COMPREPLY+=("$key")
      done
      [[ $cur == [\"\']* ]] || COMPREPLY=("${COMPREPLY[@]// /\\ }")
      compopt -o nospace
      return
      ;;
  esac

  COMPREPLY=($(compgen -W '--settings --set --text --preset --list-presets --mask --mask-scale --strip --swatch --scale
    --replay --transparent --print-settings -o --output --format --threads --no-sync
    --jobs -j --progress --serve --queue --request-timeout --read-timeout --idle-timeout --max-connections
    --max-age -h --help --version' -- "$cur"))
} &&
  complete -F _titlora_render titlora-render
