# Prints an English-like text of about `bytes` bytes: lines of 50 to 80
# characters with keywords of rustik's table, "-ing" words, capitals and
# punctuation. Its own random generator (Park-Miller), so every awk gives
# the same text.
#   awk -v bytes=16777216 -f gen-text.awk
function next_random(n) { seed = (seed * 48271) % 2147483647; return seed % n }
BEGIN {
  seed = 20261222
  split("it isn't won't doesn't the to going toy that those hole mouth mother father sister brother " \
        "people women monster wow cops huh dead thanks beer business happy nice electricity know think " \
        "thing group friend computer yes no piece wife husband child dog food talk told you hello " \
        "television and zero do your nothing anything everything dream will while mine his her if " \
        "remember can't forget this here around every medium almost just goes was milk its it's walking " \
        "often important information very really hit because against drink always him though eat :) pretty replied", keywords, " ")
  split("a of in on for with as at by from an be are is was were been have has had not or but they we " \
        "he she them their there what which when where who how all would could should about into over " \
        "after before time year day way man house water light place road town field morning evening " \
        "small large old new long little good great high low early late across between under again", common, " ")
  split("talking singing running coming bringing making looking working sitting standing reading " \
        "writing building evening nothing something morning King SINGING Bring", ings, " ")
  split(", . ; ! ? / . , , .", marks, " ")
  nk = length(keywords); nc = length(common); ni = length(ings); nm = length(marks)
  written = 0
  while (written < bytes) {
    line = ""; width = 50 + next_random(31)
    while (length(line) < width) {
      r = next_random(100)
      if (r < 30) w = keywords[1 + next_random(nk)]
      else if (r < 40) w = ings[1 + next_random(ni)]
      else w = common[1 + next_random(nc)]
      if (next_random(10) == 0) w = toupper(substr(w, 1, 1)) substr(w, 2)
      if (next_random(8) == 0) w = w marks[1 + next_random(nm)]
      line = line (line == "" ? "" : " ") w
    }
    print line
    written += length(line) + 1
  }
}
