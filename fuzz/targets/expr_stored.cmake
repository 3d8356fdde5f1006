qv_add_fuzz(expr_stored LIBS qv_model)
