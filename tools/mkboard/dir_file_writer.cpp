/*
 * Builds a DIR file's text from the plan. AppendHeader writes the board name, a rule, the include
 * line for the shared header file, the title and the column captions. DirFileText then walks the
 * listings in their stored order, and AppendListing writes each one's lines. Files are found
 * through Listing::file in plan.files, and the conference through DirFile::conference. Nothing
 * here is random: rules, sub-headings, separators, tags and the Ctrl-Z follow from the DirFile's
 * flags and index alone.
 */
#include "mkboard/dir_file_writer.h"

#include "mkboard/text_util.h"

namespace {

const std::string kDashRule(78, '-');
const std::string kEqualsRule(78, '=');
const std::string kDoubleRule(78, '\xCD');  // code page 437 double horizontal line

void AppendHeader(const BoardPlan& plan, const BoardLayout& layout, const DirFile& dir,
                  size_t dir_index, std::string* out) {
  const Conference& conference = plan.conferences[static_cast<size_t>(dir.conference)];
  // Even-numbered DIR files use the equals rule, odd-numbered ones the double line.
  const std::string& rule = dir_index % 2 == 0 ? kEqualsRule : kDoubleRule;
  // The pad width grows with half the name's length, which puts the name around column 20: a
  // 10-character name gets 15 leading blanks.
  AppendLine(out, "@X0E" + PadLeft(plan.board_name, 20 + plan.board_name.size() / 2));
  AppendLine(out, rule);
  AppendLine(out, "%" + WrittenPath(layout, plan.dir_header));
  AppendLine(out, "");
  const std::string title = dir.upload ? conference.name + " - new uploads, not yet sorted"
                                       : conference.name + " - " + dir.topic;
  AppendLine(out, "@X0F     " + title);
  AppendLine(out,
             dir.by_name ? "@X07     Files sorted by name" : "@X07     Newest files at the bottom");
  if (dir.long_header) {
    AppendLine(out, std::string(112, '='));
  }
  AppendLine(out, kDashRule);
  AppendLine(out, "  Filename         Size  Date      Description");
  AppendLine(out, kDashRule);
  AppendLine(out, "");
}

void AppendListing(const BoardPlan& plan, const Listing& listing, std::string* out) {
  const BoardFile& file = plan.files[static_cast<size_t>(listing.file)];
  AppendLine(out, ListingHeadLine(file.name, file.size, file.date, file.description));
  const std::string tag =
      listing.old_tag_count > 0
          ? ListingMoreLine("Downloaded -> " + std::to_string(listing.old_tag_count) + " Time(s)")
          : std::string();
  const size_t lines = file.more_lines.size();
  for (size_t i = 0; i < lines; ++i) {
    // With tag_before_last set and two further lines, the order is line one, the tag, then line
    // two. The tag is written at most once, either here or at the end of the block.
    if (!tag.empty() && listing.tag_before_last && i + 1 == lines) AppendLine(out, tag);
    AppendLine(out, ListingMoreLine(file.more_lines[i]));
  }
  if (listing.long_line) {
    AppendLine(out, ListingMoreLine("Also: " + std::string("contains a very long line of notes"
                                                           " that runs past the hundredth column"
                                                           " of the listing, as some boards do")));
  }
  if (!listing.uploader.empty())
    AppendLine(out, ListingMoreLine("Uploaded by: " + listing.uploader));
  // The tag ends the block when it was not asked to stand before the last line, or when there is
  // no further line for it to stand before; it then follows the long line and the uploader.
  if (!tag.empty() && !(listing.tag_before_last && lines > 0)) AppendLine(out, tag);
}

}  // namespace

std::string ListingHeadLine(const std::string& name, int64_t size, const CivilDate& date,
                            const std::string& description) {
  // Columns: the name padded to 12, the size right-aligned in 9 so it ends in column 21, the date
  // in columns 24 to 31, and the description from column 34.
  std::string line = PadRight(name, 12);
  line += PadLeft(std::to_string(size), 9);
  line += "  ";
  line += ShortDateText(date);
  line += "  ";
  line += description;
  return line;
}

std::string ListingMoreLine(const std::string& text) {
  // The 31 blanks put the bar in column 32 and the text in column 34.
  return std::string(kBarColumn - 1, ' ') + "| " + text;
}

std::string DirFileText(const BoardPlan& plan, const BoardLayout& layout, size_t dir_index) {
  const DirFile& dir = plan.dir_files[dir_index];
  std::string out;
  AppendHeader(plan, layout, dir, dir_index, &out);
  int last_year = 0;
  char last_letter = 0;
  size_t since_break = 0;
  for (const Listing& listing : dir.listings) {
    const BoardFile& file = plan.files[static_cast<size_t>(listing.file)];
    // Only date-sorted DIR files that are not upload DIR files get year headings. A heading comes
    // whenever the year differs from the previous listing's, and a blank line precedes every
    // heading except the first.
    if (!dir.by_name && !dir.upload && file.date.year != last_year) {
      // A sub-heading for each year of uploads.
      if (last_year != 0) AppendLine(&out, "");
      AppendLine(&out, "---------- Files added in " + std::to_string(file.date.year) + " " +
                           std::string(42, '-'));
      last_year = file.date.year;
    } else if (dir.by_name && last_letter != 0 && file.name[0] != last_letter &&
               since_break >= 12) {
      // Now and then a separator, or a heading in capitals, between letters.
      if (since_break % 2 == 0) {
        // A break needs a change of first letter after at least 12 listings since the last break.
        // An even count gives the dash rule and an odd one the capital heading, so a break after
        // 12 listings is a rule and after 13 is a heading for the new letter.
        AppendLine(&out, kDashRule);
      } else {
        AppendLine(&out, std::string("FILES STARTING WITH ") + file.name[0]);
      }
      since_break = 0;
    }
    // These two values advance for every listing, also in date-sorted files, where they are never
    // read; each name is taken to have a first character.
    last_letter = file.name[0];
    ++since_break;
    AppendListing(plan, listing, &out);
  }
  // The Ctrl-Z comes after the last line's line end.
  if (dir.eof_mark) out.push_back('\x1A');
  return out;
}
