#!/usr/bin/env bash
# Runs the master-data tool: the registry's tables and counts, one record, a good patch and the
# refused ones (each must be reported, leave its table as it was and end the process cleanly).
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$tool" count > "$work/count.txt"
test "$(wc -l < "$work/count.txt")" -eq 96
grep -qx "CharacterRecord 65" "$work/count.txt"
grep -qx "EntryCatalogRecord 342" "$work/count.txt"
"$tool" get SkillRecord 310847 | grep -q '"activeFlag":1,'
test "$(tail -n 1 "$work/count.txt")" = "StepRewardRecord 15"
for row in "EquipmentDropPoolRecord 3761" "SkillPoolRecord 1728" "ItemPoolRecord 1048" "ItemParameterRecord 26" \
           "EquipmentLevelCostRecord 22" "GrowthProfileRecord 154" "ItemRecord 87" "MaterialRecord 118" \
           "MaterialPoolRecord 506" "MaterialExchangeRecord 10" "RarityRateRecord 9" "EquipmentRecord 2625" \
           "EquipmentCategoryRecord 20"; do
  grep -qx "$row" "$work/count.txt" || { echo "count: no line \"$row\""; exit 1; }
done
"$tool" get EquipmentDropPoolRecord 230001 | grep -qx '{"id":230001,"no":1,"poolKey":"drop_pool_01","weight":300,"equipmentId":210001}'
"$tool" get EquipmentRecord 212625 | grep -q '"categoryKey":"equip_cat_20","rarity":5,"flag":0,"level":200,'
"$tool" get EquipmentCategoryRecord 200020 | grep -qx '{"id":200020,"no":20,"categoryKey":"equip_cat_20","value":0,"key":"equip_slot_3"}'
grep -qx "EnemyRecord 3042" "$work/count.txt"
grep -qx "EnemyPickPoolRecord 221" "$work/count.txt"
grep -qx "EnemySpawnPoolRecord 3119" "$work/count.txt"
"$tool" get EnemyRecord 423033 | grep -q '^{"id":423033,"number":3041,"bossFlag":0,"reachPattern":3,"alertPattern":6,'
for row in "StageRecord 524" "StageRecordA 268" "StageRecordB 8" "StageExtraPoolRecord 120" "StageObjectRecord 580" \
           "StageObjectPoolRecord 641" "StageMapRecord 98" "StageMapPoolRecord 764"; do
  grep -qx "$row" "$work/count.txt" || { echo "count: no line \"$row\""; exit 1; }
done
"$tool" get StageRecord 430268 | grep -q '^{"id":430268,"no":268,"mapPoolKey":"map_pool_207",'
"$tool" get StageMapRecord 401083 | grep -qx '{"id":401083,"no":83,"mapKey":"scene_forest","fogEndDistance":34}'
"$tool" get StageMapPoolRecord 402001 | grep -qx '{"id":402001,"no":1,"poolKey":"map_pool_001","weight":5000,"mapId":401001}'
"$tool" get StageRecord 400025 > /dev/null 2>&1 && { echo "stage 400025 was found"; exit 1; }
# The areas and the rule-stop tables.
for row in "AreaRecord 39" "StageRewardPoolRecord 288" "StageParameterRecord 16" "StageLevelRecord 100" \
           "StageBonusRecord 80" "StageRuleRecord 60" "StageEventRecord 60" "StageGoalRecord 60" "StageTextRecord 30" \
           "StageTierRecord 10" "StageCostRecord 8"; do
  grep -qx "$row" "$work/count.txt" || { echo "count: no line \"$row\""; exit 1; }
done
awk '$2 == 0 { print "count: table " $1 " has no rows"; bad = 1 } END { exit bad }' "$work/count.txt"
"$tool" get AreaRecord 491016 | grep -q '^{"id":491016,"number":2001,"areaNumber":2001,'
"$tool" get StageLevelRecord 413001 | grep -qx '{"id":413001,"number":1,"offerGroup":1,"goodsKey":"goods_heal_large","chance":25,"healPercentMin":65,"healPercentMax":75,"restorePercentMin":55,"restorePercentMax":65,"priceMin":300,"priceMax":900}'
for absent in "AreaRecord 0" "StageRewardPoolRecord 455289" "StageParameterRecord 410017" "StageRuleRecord 411061"; do
  # shellcheck disable=SC2086
  "$tool" get $absent > /dev/null 2>&1 && { echo "$absent was found"; exit 1; }
done
"$tool" get DurationTierRecord 602000 | grep -qx '{"id":602000,"no":1,"tier":1,"durationSeconds":14400,"itemKey":"item_clock_s","value3":3600}'

# A patch that is taken.
printf '[{"tableName":"DurationTierRecord","mode":2,"json":"{\\"id\\":602000,\\"no\\":1,\\"durationSeconds\\":5}"}]' > "$work/good.json"
"$tool" patch "$work/good.json" | grep -qx "applied 1 patches"

# Patches that are refused: the tool reports the JSON library's error and exits 1 (the other
# patches of the file still apply).
refuse() {
  local what="$1" file="$2"
  set +e
  "$tool" patch "$file" > "$work/out.txt" 2>&1
  local status=$?
  set -e
  if [ "$status" -ne 1 ]; then
    echo "$what: exit status $status"; cat "$work/out.txt"; exit 1
  fi
  grep -q "vexra-masterdata: " "$work/out.txt" || { echo "$what: no error reported"; cat "$work/out.txt"; exit 1; }
}
printf '[{"tableName":"DurationTierRecord","mode":1,"json":"[{\\"id\\":602000,' > "$work/truncated.json"
refuse "a truncated patch file" "$work/truncated.json"
printf '[{"tableName":"DurationTierRecord","mode":1,"json":"[{\\"id\\":602000,"}]' > "$work/inner.json"
refuse "a truncated table text" "$work/inner.json"
python3 -c "import sys; n=1000000; sys.stdout.write('['*n + ']'*n)" > "$work/deep.json"
refuse "nesting a million deep" "$work/deep.json"
printf '[{"tableName":"DurationTierRecord","mode":1,"json":"[{\\"id\\":3000000000}]"}]' > "$work/id.json"
refuse "an id past 32 bits" "$work/id.json"
printf '[{"tableName":"StageObjectPoolRecord","mode":1,"json":"[{\\"id\\":402001,\\"weight\\":-5}]"}]' > "$work/weight.json"
refuse "a negative weight" "$work/weight.json"
grep -q "weight -5 of id 402001 is negative" "$work/out.txt"
printf '[{"tableName":"StageRecord","mode":2,"json":"{\\"id\\":400001,\\"enemyCountMax\\":2147483647}"}]' > "$work/max.json"
refuse "a count maximum of INT_MAX" "$work/max.json"
grep -q "enemyCountMax of id 400001 is 2147483647" "$work/out.txt"
printf '[{"tableName":"StageRecord","mode":2,"json":"{\\"id\\":400001,\\"enemyCountMin\\":19,\\"enemyCountMax\\":18}"}]' > "$work/min.json"
refuse "a count minimum above its maximum" "$work/min.json"
grep -q "enemyCountMin 19 of id 400001 is above enemyCountMax 18" "$work/out.txt"
printf '[{"tableName":"StageRewardPoolRecord","mode":2,"json":"{\\"id\\":455001,\\"stock\\":-1}"}]' > "$work/stock.json"
refuse "a negative stock" "$work/stock.json"
grep -q "stock -1 of id 455001 is negative" "$work/out.txt"
printf '[{"tableName":"StageLevelRecord","mode":2,"json":"{\\"id\\":413001,\\"priceMin\\":900,\\"priceMax\\":300}"}]' > "$work/price.json"
refuse "a price minimum above its maximum" "$work/price.json"
grep -q "priceMin 900 of id 413001 is above priceMax 300" "$work/out.txt"
printf '[{"tableName":"StageMapPoolRecord","mode":1,"json":"[{\\"id\\":402001,\\"weight\\":2147483000},{\\"id\\":402002,\\"weight\\":2000}]"}]' > "$work/maps.json"
refuse "map pool weights past INT_MAX" "$work/maps.json"
printf '[{"tableName":"DurationTierRecord","mode":2,"json":"{\\"id\\":\\"7\\"}"},{"tableName":"DurationTierRecord","mode":2,"json":"{\\"id\\":602000,\\"no\\":1,\\"durationSeconds\\":7}"}]' > "$work/one-of-two.json"
refuse "one refused patch of two" "$work/one-of-two.json"
grep -q 'Master-data patch of table "DurationTierRecord" refused: ' "$work/out.txt"
grep -q "vexra-masterdata: 1 of 2 patches refused" "$work/out.txt"
# The item and pool tables refuse the same way.
printf '[{"tableName":"EquipmentDropPoolRecord","mode":1,"json":"[{\\"id\\":230001,\\"no\\":"}]' > "$work/drop.json"
refuse "a truncated drop pool" "$work/drop.json"
printf '[{"tableName":"ItemPoolRecord","mode":2,"json":"{\\"id\\":215001,\\"weight\\":-5}"}]' > "$work/pool.json"
refuse "a negative item pool weight" "$work/pool.json"
grep -q "weight -5 of id 215001 is negative" "$work/out.txt"
printf '[{"tableName":"EquipmentDropPoolRecord","mode":1,"json":"[{\\"id\\":233762,\\"weight\\":2147483000}]"}]' > "$work/sum.json"
refuse "drop pool weights past INT_MAX" "$work/sum.json"
printf '[{"tableName":"EquipmentLevelCostRecord","mode":1,"json":"[{\\"id\\":250001},,]"}]' > "$work/entry.json"
refuse "an empty list entry" "$work/entry.json"
# The equipment tables refuse the same way.
printf '[{"tableName":"EquipmentRecord","mode":1,"json":"[{\\"id\\":3000000000}]"}]' > "$work/equipment-id.json"
refuse "an equipment id past 32 bits" "$work/equipment-id.json"
printf '[{"tableName":"EquipmentCategoryRecord","mode":2,"json":"{\\"id\\":200001,\\"key"}]' > "$work/category.json"
refuse "a truncated category" "$work/category.json"
"$tool" get EquipmentRecord 0 > /dev/null 2>&1 && { echo "equipment record 0 was found"; exit 1; }
# A table without JSON entry points is skipped like an unknown one, with a line, and the rest applies.
printf '[{"tableName":"SettingRecordA","mode":1,"json":"[]"},{"tableName":"DurationTierRecord","mode":2,"json":"{\\"id\\":602000,\\"no\\":1,\\"durationSeconds\\":6}"}]' > "$work/plain.json"
"$tool" patch "$work/plain.json" > "$work/out.txt" 2>&1
grep -qx 'error: Master-data patch of table "SettingRecordA" skipped: the table takes no patches' "$work/out.txt"
grep -qx "applied 2 patches" "$work/out.txt"
"$tool" get DurationTierRecord 0 > /dev/null 2>&1 && { echo "record 0 was found"; exit 1; }
echo "master-data tool: count, get and patch agree; bad patches are refused"
