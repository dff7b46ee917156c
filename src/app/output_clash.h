// Outputs never written over inputs: OUTFILE, the bulletins (BLT, RECENT_BLT)
// and the web page (HTML) may name none of the board's files that the run
// reads, nor each other.
#pragma once

// Compares OUTFILE, BLT, RECENT_BLT and HTML (when given) with the configuration file,
// PCBOARD.DAT, the conference file, the download log, the caller log (with
// CALLERLOG) and each other (HostSameFile). A clash stops the run before
// anything is written: a message naming both files, exit code 92.
void RefuseOutputClashes();

// The same for the conference just read: the outputs against its
// directory list and each of its DIR files (DirectoryList), before any of
// them is written.
void RefuseConferenceOutputClashes();

// Before the first conference's files are written: the outputs against
// the directory lists and DIR files of every later conference of the CONFS
// list, so that the download pass never writes over one of them. A later
// conference whose record or directory list cannot be read is passed over
// here; it stops the run when it is reached, as before.
void RefuseLaterConferenceClashes();
