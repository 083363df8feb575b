#!/usr/bin/env python3
# The pairs of sources whose file-local names clash in a batch, for cmake/unity_clashes.txt. Build the batched
# build for the diagnostics only and keep going past errors, then read its log:
#   cmake -S . -B build/unity -G Ninja -DHR_UNITY=1 -DHR_SYNTAX_ONLY=ON -DCMAKE_CXX_FLAGS=-Werror
#   ninja -C build/unity -k 0 > unity.log
#   scripts/unity_clashes.py unity.log >> cmake/unity_clashes.txt
# Repeat until the build passes (new pairs move sources into other batches). Members with errors but no partner
# are listed on stderr: look at them by hand.
import re, sys, os
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__))) + '/'
def rel(p):
    p = os.path.normpath(p)
    return p[len(root):] if p.startswith(root) else None
pairs = set(); unpaired = set()
member_of = {}; chain = []; cur_err = None; cur_has_pair = False
def flush():
    global cur_err, cur_has_pair
    if cur_err and not cur_has_pair: unpaired.add(cur_err)
    cur_err = None; cur_has_pair = False
for l in open(sys.argv[1], errors='replace'):
    l = l.rstrip('\n')
    if l.startswith('FAILED:') or l.startswith('['):
        flush(); member_of = {}; chain = []; continue
    m = re.match(r'^(In file included from|\s+from) (\S+?):\d+[:,]', l)
    if m:
        if m.group(1).startswith('In file'): chain = []
        chain.append(m.group(2)); continue
    m = re.match(r'^(\S+?):\d+:\d+: (error|note|warning):', l)
    if not m:
        if not l.startswith(' ') and not l.startswith('In ') and ': In ' not in l and 'At global scope' not in l:
            chain = []
        continue
    f, kind = m.group(1), m.group(2)
    member = None
    if chain:
        cpps = [c for c in chain if c.endswith('.cpp')]
        if f.endswith('.cpp') and not any(c.endswith('.cpp') for c in chain): member = f
        elif cpps: member = cpps[-1]
        elif f.endswith('.cpp'): member = f
        # every header of the chain belongs to this member
        for c in [f] + chain:
            if not c.endswith('.cxx'): member_of.setdefault(os.path.normpath(c), member)
    else:
        member = f if f.endswith('.cpp') else member_of.get(os.path.normpath(f))
    chain = []
    r = rel(member) if member else None
    if kind == 'error':
        flush()
        cur_err = r
    elif kind == 'note' and cur_err and r and r != cur_err:
        pairs.add(tuple(sorted((cur_err, r)))); cur_has_pair = True
flush()
for a, b in sorted(pairs): print(a, b)
for u in sorted(x for x in unpaired if x and not any(x in p for p in pairs)):
    print('#unpaired', u, file=sys.stderr)

# Every other source that defines a name that clashed at file scope clashes with the others that define it, in
# whichever batch they meet: pair them all now rather than one build at a time.
names = set()
for l in open(sys.argv[1], errors='replace'):
    m = re.search(r"error: (?:redefinition of|conflicting declaration of|call of overloaded|reference to) ‘([^’]*)’", l)
    if not m: continue
    n = re.sub(r'\(.*', '', m.group(1)).split('::')[-1].split(' ')[-1]
    g = re.search(r'_GLOBAL__N_1(\d+)(\w+)', m.group(1))  # a lambda's type name inside a file-local function
    if g: n = g.group(2)[:int(g.group(1))]
    if re.fullmatch(r'[A-Za-z_]\w*', n): names.add(n)
defs = {}
for d, _, files in os.walk(root):
    if '/build' in d[len(root) - 1:] or '/.git' in d: continue
    for fn in files:
        if not fn.endswith('.cpp'): continue
        p = os.path.join(d, fn)
        text = open(p, errors='replace').read()
        for n in names:
            if re.search(r'^(?:[A-Za-z_][\w:<>,*& ]*[\s*&])?' + n + r'\s*(?:\(|=|\[|\{)', text, re.M) or \
               re.search(r'^(?:struct|class|enum|using)\s+' + n + r'\b', text, re.M) or \
               re.search(r'^using\s+[\w:]+::' + n + r'\s*;', text, re.M):
                defs.setdefault(n, []).append(rel(p))
more = set()
for n, fs in defs.items():
    fs = sorted(fs)
    for i in range(len(fs)):
        for j in range(i + 1, len(fs)):
            if (fs[i], fs[j]) not in pairs: more.add((fs[i], fs[j]))
for a, b in sorted(more): print(a, b)
