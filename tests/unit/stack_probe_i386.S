/* uint32_t CallMeasuringStack(void* fn, uint32_t count, const uint32_t* args, int32_t* removed)
   (cdecl): pushes count 32-bit arguments right to left, calls fn, and stores in *removed how many
   bytes the callee took off the stack; then puts the stack back as it was, whatever fn did. */
    .text
    .globl _CallMeasuringStack
_CallMeasuringStack:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl %esp, %esi          /* the stack before the arguments */
    movl 12(%ebp), %ecx      /* count */
    movl 16(%ebp), %edx      /* args */
1:  testl %ecx, %ecx
    jz 2f
    pushl -4(%edx,%ecx,4)
    decl %ecx
    jmp 1b
2:  movl %esp, %edi          /* the stack with the arguments on it */
    call *8(%ebp)
    movl %esp, %ecx
    subl %edi, %ecx          /* bytes removed by the callee */
    movl 20(%ebp), %edx
    movl %ecx, (%edx)
    movl %esi, %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
