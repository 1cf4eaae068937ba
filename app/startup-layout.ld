/* Added to the linker's own layout. The entry code the loader calls at every start, and the stubs
   through which the program calls into shared libraries, sit just ahead of the ordered start-up code
   instead of after all of the program's code. The unwinding tables, read only when an exception is
   thrown, move behind the code, away from the read-only data a start reads. */
SECTIONS {
  .init : { KEEP (*(SORT_NONE(.init))) }
  .plt : { *(.plt) }
} INSERT BEFORE .text;
SECTIONS {
  .eh_frame_hdr : { *(.eh_frame_hdr) }
  .eh_frame : { KEEP (*(.eh_frame)) }
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
} INSERT AFTER .fini;
