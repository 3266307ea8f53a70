"""The price of the n-th paid request, n = 1-100: 100 rising by 10 up to 300, then 300."""
from rows import write

write("System", "CombineLevelTable", "CombineLevelRecord", ["id:i32", "no:i32", "price:i32"],
      [[605000 + n, n, min(100 + 10 * (n - 1), 300)] for n in range(1, 101)],
      docs=[("CombineLevelRecord", "The price of the n-th paid request (the number is n).")])
