# Makes the seed corpora of the fuzz harnesses from the shipped files: cmake -DSOURCE=<tree>
# -DOUT=<folder> -P MakeCorpus.cmake. Each seed is named after the file it comes from.
file(REMOVE_RECURSE ${OUT})
foreach(dir scene synth console records)
  file(MAKE_DIRECTORY ${OUT}/${dir})
endforeach()

function(seed_copy corpus)
  foreach(f IN LISTS ARGN)
    get_filename_component(parent ${f} DIRECTORY)
    get_filename_component(parent ${parent} NAME)
    get_filename_component(leaf ${f} NAME)
    configure_file(${f} ${OUT}/${corpus}/${parent}_${leaf} COPYONLY)
  endforeach()
endfunction()

# Scenes as they are; each prefab as the "Fuzz" prefab of a scene that instances it.
file(GLOB scenes ${SOURCE}/assets/scenes/*.json ${SOURCE}/tests/fixtures/scenes/*.json)
seed_copy(scene ${scenes})
file(GLOB prefabs ${SOURCE}/assets/prefabs/*.json ${SOURCE}/tests/fixtures/prefabs/*.json)
foreach(f IN LISTS prefabs)
  get_filename_component(leaf ${f} NAME)
  file(READ ${f} text)
  file(WRITE ${OUT}/scene/prefab_${leaf}
       "{\"objects\": [{\"prefab\": \"Fuzz\", \"name\": \"Instance\", \"overrides\": {\"GameObject.tag\": \"Player\"}}]}\n//@prefab\n${text}")
endforeach()

file(GLOB sounds ${SOURCE}/assets/sounds/*.json ${SOURCE}/tests/fixtures/sounds/*.json)
seed_copy(synth ${sounds})

file(GLOB scripts ${SOURCE}/tests/fixtures/scripts/*.txt ${SOURCE}/tests/fuzz/seeds/*.txt)
seed_copy(console ${scripts})

# Records and preferences read any JSON: the hand-written seeds and the smaller shipped files.
file(GLOB records ${SOURCE}/tests/fuzz/seeds/*.json ${SOURCE}/tests/fixtures/scenes/*.json ${SOURCE}/assets/sounds/*.json)
seed_copy(records ${records})
