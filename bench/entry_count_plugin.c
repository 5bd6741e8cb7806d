/* bench/entry_count_plugin.c: a QEMU TCG plugin for qemu-user that counts the guest
 * instructions each thread executes and writes down, at every entry of the functions
 * it is given, how many that thread had executed so far. The difference between two
 * lines of one thread is that thread's count between those two entries.
 *   qemu-arm -plugin ./libentry_count.so,out=FILE,fn=SYMBOL[,fn=SYMBOL...] program
 * SYMBOL is the name in the program's symbol table (mangled, for C++). FILE gets one
 * line "entry FN THREAD COUNT" an entry (FN the index of the fn= argument, from 0,
 * THREAD QEMU's vCPU index, which is one a guest thread in qemu-user) and, at exit,
 * "exit THREAD COUNT" for every thread that ran. Built by scripts/perf.sh against
 * qemu-plugin.h of the installed QEMU's source package. */
#include <inttypes.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <qemu-plugin.h>

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

enum { max_functions = 16, max_threads = 1024 };

struct function {
    const char* name;
    uint64_t entry;   /* guest address of its first instruction, once seen */
    int entry_known;
    uint64_t lowest;  /* the lowest address seen inside it: must be the entry */
};

/* What a translated block carries into its execution callback. */
struct block {
    uint64_t instructions;
    int entered;   /* the index of the function the block enters, or -1 */
};

static struct function functions[max_functions];
static int n_functions;
static uint64_t counts[max_threads];   /* each written only by its own vCPU's thread */
static int ran[max_threads];
static FILE* out;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;   /* out, and translation state */

static void block_executed(unsigned int vcpu, void* data) {
    const struct block* b = data;
    if (vcpu >= max_threads) return;
    ran[vcpu] = 1;
    if (b->entered >= 0) {
        pthread_mutex_lock(&lock);
        fprintf(out, "entry %d %u %" PRIu64 "\n", b->entered, vcpu, counts[vcpu]);
        pthread_mutex_unlock(&lock);
    }
    counts[vcpu] += b->instructions;
}

/* A function's first instruction is where it first runs: it is called before anything
 * can return into it, and a block begins wherever execution arrives, so the first
 * block translated inside a function begins at its entry. */
static void block_translated(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
    (void)id;
    const size_t n = qemu_plugin_tb_n_insns(tb);
    if (n == 0) return;
    struct block* b = malloc(sizeof *b);   /* kept for as long as QEMU keeps the block */
    b->instructions = n;
    b->entered = -1;
    pthread_mutex_lock(&lock);
    for (size_t i = 0; i < n; i++) {
        const struct qemu_plugin_insn* insn = qemu_plugin_tb_get_insn(tb, i);
        const char* symbol = qemu_plugin_insn_symbol(insn);
        if (symbol == NULL) continue;
        for (int f = 0; f < n_functions; f++) {
            struct function* fn = &functions[f];
            if (strcmp(symbol, fn->name) != 0) continue;
            const uint64_t at = qemu_plugin_insn_vaddr(insn);
            if (!fn->entry_known && i == 0) {
                fn->entry = at;
                fn->entry_known = 1;
                fn->lowest = at;
            }
            if (fn->entry_known && at < fn->lowest) fn->lowest = at;
            if (i == 0 && fn->entry_known && at == fn->entry) b->entered = f;
        }
    }
    pthread_mutex_unlock(&lock);
    qemu_plugin_register_vcpu_tb_exec_cb(tb, block_executed, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void at_exit(qemu_plugin_id_t id, void* data) {
    (void)id;
    (void)data;
    pthread_mutex_lock(&lock);
    for (int t = 0; t < max_threads; t++)
        if (ran[t]) fprintf(out, "exit %d %" PRIu64 "\n", t, counts[t]);
    for (int f = 0; f < n_functions; f++) {
        const struct function* fn = &functions[f];
        if (!fn->entry_known)
            fprintf(stderr, "entry_count: %s never ran\n", fn->name);
        else if (fn->lowest != fn->entry)
            fprintf(stderr, "entry_count: %s ran below its supposed entry\n", fn->name);
    }
    fclose(out);
    pthread_mutex_unlock(&lock);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info,
                                           int argc, char** argv) {
    (void)info;
    const char* path = NULL;
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "out=", 4) == 0) {
            path = argv[i] + 4;
        } else if (strncmp(argv[i], "fn=", 3) == 0) {
            if (n_functions == max_functions) {
                fprintf(stderr, "entry_count: at most %d functions\n", max_functions);
                return -1;
            }
            functions[n_functions++].name = strdup(argv[i] + 3);
        } else {
            fprintf(stderr, "entry_count: unknown argument %s\n", argv[i]);
            return -1;
        }
    }
    if (path == NULL || n_functions == 0) {
        fprintf(stderr, "entry_count: needs out=FILE and at least one fn=SYMBOL\n");
        return -1;
    }
    out = fopen(path, "w");
    if (out == NULL) {
        perror(path);
        return -1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, block_translated);
    qemu_plugin_register_atexit_cb(id, at_exit, NULL);
    return 0;
}
