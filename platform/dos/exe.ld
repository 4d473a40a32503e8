/* The DOS primitives' memory map for a program too large for a .COM: an
   .EXE in the small model. The code keeps the .COM's layout (CS is the
   PSP's segment, code from 100h on); the data (.rodata, .data, .bss, the
   heap and the stack) get a 64 KiB segment of their own, DS = ES = SS,
   where they too start at 100h, so that no object is at address 0. The
   compiled code never reaches data through CS, nor code through DS, so
   the two segments may differ. The header needs no relocations: its CS
   and SS are the segments relative to where DOS loads the program.

   Each program gives, with --defsym:
     dos_heap_reserve  the heap its buffers need at most, in bytes
     dos_stack_size    the stack it needs, in bytes                       */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(dos_entry)

SECTIONS
{
  /* The MZ header: 32 bytes (2 paragraphs), no relocation entries. */
  .mz_header 0 : AT(0) {
    SHORT(0x5A4D)                        /* "MZ" */
    SHORT(dos_file_size % 512)           /* bytes in the last 512-byte page */
    SHORT((dos_file_size + 511) / 512)   /* pages */
    SHORT(0)                             /* relocation entries */
    SHORT(2)                             /* header paragraphs */
    SHORT(dos_extra_paragraphs)          /* memory beyond the image: at least */
    SHORT(dos_extra_paragraphs)          /* and at most */
    SHORT(dos_data_segment)              /* SS, relative to the load segment */
    SHORT(0xFFFC)                        /* SP */
    SHORT(0)                             /* checksum, unused */
    SHORT(dos_entry)                     /* IP */
    SHORT(0xFFF0)                        /* CS: the load segment less 10h, the PSP's */
    SHORT(0x1C)                          /* where relocations would be */
    SHORT(0)                             /* overlay number */
    LONG(0)
  }

  .text 0x100 : AT(0x20) {
    KEEP(*(.dos_entry))
    *(.text.unlikely .text.unlikely.*)
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }
  dos_data_file_offset = ALIGN(0x20 + SIZEOF(.text), 16);

  .data 0x100 : AT(dos_data_file_offset) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  dos_heap_start = ALIGN(4);
  /* The stack's top is FFFCh (SP above and the start-up code). */
  dos_heap_end = 0xFFFC - dos_stack_size;

  dos_file_size = dos_data_file_offset + SIZEOF(.data);
  /* The data segment's offset 100h is the file's byte dos_data_file_offset,
     (dos_data_file_offset - 20h) / 16 paragraphs into the loaded image. */
  dos_data_segment = (dos_data_file_offset - 0x20) / 16 - 0x10;
  /* From the image's end to the data segment's: 64 KiB less the 100h bytes
     below the data, less the data that the image already holds. */
  dos_extra_paragraphs = 0xFF0 - (SIZEOF(.data) + 15) / 16;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.gnu.hash) *(.gnu.version*) *(.dynsym) *(.dynstr) *(.interp)
  }
}

ASSERT(0x100 + SIZEOF(.text) <= 0x10000, "the program's code does not fit in 64 KiB")
ASSERT(dos_heap_start + dos_heap_reserve <= dos_heap_end,
       "the program's data, its buffers and its stack do not fit in 64 KiB")
