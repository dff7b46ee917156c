#!/usr/bin/awk -f
# Per-file download counts from a PCBoard DOWNLOAD.TXT, as a sysop would script
# them: for every file name the number of downloads ("(D)" lines), and the date
# and time of its newest line. Only the first 80 characters of a line are read;
# runs of commas count as one separator, as QUIBO reads them.
#
#   awk -f bench/counts.awk DOWNLOAD.TXT
#
# Prints one line per file name: NAME COUNT DATE TIME, in name order.
{
  line = substr($0, 1, 80)
  sub(/\r$/, "", line)
  sub(/^,+/, "", line)
  n = split(line, f, /,+/)
  if (n < 5) next
  name = substr(f[5], 1, 12)
  if (!(name in count)) count[name] = 0
  if (substr(f[1], 2, 1) == "D" && count[name] < 65535) count[name]++
  last_date[name] = substr(f[3], 1, 16)
  last_time[name] = substr(f[4], 1, 5)
}
END {
  for (name in count) print name, count[name], last_date[name], last_time[name] | "sort"
  close("sort")
}
