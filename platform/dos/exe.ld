/* The DOS primitives' memory map: an .EXE in the small model. The code
   keeps a .COM's layout (CS is the PSP's segment, code from 100h on); the
   data get a segment of their own, DS = ES = SS, where they too start at
   100h, so that no object is at address 0. The compiled code never reaches
   data through CS, nor code through DS, so the two segments may differ.
   The header needs no relocations: its CS and SS are the segments relative
   to where DOS loads the program.

   The data segment, from 100h up:
     .rodata, .data    in the file
     .bss              zeroed by the start-up code
     the heap          dos_heap_start to dos_heap_end, dos_heap_reserve bytes
     the stack guard   dos_stack_guard bytes that the stack must never reach
     the stack         dos_stack_size bytes, up to dos_stack_top
   and no more: the header asks DOS for no memory beyond dos_stack_top (its
   maximum allocation), and leaves the rest of memory free. Its minimum is
   what the start-up code needs to say that memory is short: .bss and a
   small stack of its own above it (dos_start_stack_top). The start-up code
   checks that it got all it asked for. The link fails unless everything
   fits in 64 KiB.

   Each program gives, with --defsym:
     dos_heap_reserve  the heap its buffers need at most, in bytes
     dos_stack_size    the stack it needs, in bytes
     dos_failure_code  its exit code for a failure (255 unless it has one),
                       with which it ends when DOS gave too little memory */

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
    SHORT(dos_min_paragraphs)            /* memory beyond the image: at least */
    SHORT(dos_max_paragraphs)            /* and at most */
    SHORT(dos_data_segment)              /* SS, relative to the load segment */
    SHORT(dos_start_stack_top)           /* SP: the start-up code's stack */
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
  dos_heap_end = dos_heap_start + dos_heap_reserve;
  dos_stack_guard = 512;
  dos_stack_bottom = dos_heap_end + dos_stack_guard;
  /* Paragraph-aligned: the start-up code compares it, in paragraphs, with
     the end of the memory DOS gave. */
  dos_stack_top = ALIGN(dos_stack_bottom + dos_stack_size, 16);
  dos_stack_paragraphs = dos_stack_top / 16;
  /* Until the memory is known to be there the start-up code runs on 256
     bytes above .bss, in what becomes the heap. */
  dos_start_stack_top = ALIGN(__bss_end, 16) + 256;

  dos_file_size = dos_data_file_offset + SIZEOF(.data);
  /* The data segment's offset 100h is the file's byte dos_data_file_offset,
     (dos_data_file_offset - 20h) / 16 paragraphs into the loaded image. */
  dos_data_segment = (dos_data_file_offset - 0x20) / 16 - 0x10;
  /* The memory beyond the image, which ends in the data segment at
     100h + SIZEOF(.data) (DOS counts it in whole paragraphs). */
  dos_image_data_paragraphs = (SIZEOF(.data) + 15) / 16;
  dos_min_paragraphs = (dos_start_stack_top - 0x100) / 16 - dos_image_data_paragraphs;
  dos_max_paragraphs = (dos_stack_top - 0x100) / 16 - dos_image_data_paragraphs;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.gnu.hash) *(.gnu.version*) *(.dynsym) *(.dynstr) *(.interp)
  }
}

ASSERT(0x100 + SIZEOF(.text) <= 0x10000, "the program's code does not fit in 64 KiB")
/* The compiled code addresses the stack through ESP: its top must be below
   64 KiB, where SP cannot wrap. */
ASSERT(dos_stack_top <= 0xFFF0, "the program's data, its buffers and its stack do not fit in 64 KiB")
ASSERT(dos_start_stack_top <= dos_stack_top, "the start-up stack lies beyond the program's memory")
